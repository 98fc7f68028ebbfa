/*
 * Holds the fixed captions and the window size that every view reads: pages, groups, labels,
 * buttons, tray menu, credentials dialog, save dialog, and the choices of the option groups. Line
 * breaks inside texts are written as "\r", and TextoDeCaixa turns them into each toolkit's own
 * break. Leading and trailing spaces belong to the caption.
 */
#pragma once
// The main window's own texts, drawn the same by every toolkit's view.
#include <array>

namespace kova::app::visao {

inline constexpr const char* kTituloJanela = "Atualizador de Sistemas - Quintara S/C Software Ltda - [*.zip]";
// The balloon title and the tray tip are separate constants with equal texts, so either can change
// alone.
inline constexpr const char* kTituloBalao = "Atualizador de Sistemas - KOVA 8.0";
inline constexpr const char* kDicaBandeja = "Atualizador de Sistemas - KOVA 8.0";
inline constexpr const char* kMinimizado = "Atualizador minimizado na bandeja do sistema.";
inline constexpr const char* kEmUso = "Atualizador de Sistemas do KOVA em uso!\rDeseja realmente finaliza-lo?";
inline constexpr const char* kTituloAtencao = "Atenção";

// Pages.
inline constexpr const char* kPaginaAtualizacao = "Atualizações";
inline constexpr const char* kPaginaAgenda = "Agendamento";
inline constexpr const char* kPaginaHistorico = "Histórico de Mensagens";
// The spaces padding this tab caption and the proxy one are part of the text.
inline constexpr const char* kPaginaConfiguracao = "   Atualização   ";
inline constexpr const char* kPaginaProxy = "   Servidor Proxy   ";

// Groups and labels.
inline constexpr const char* kGrupoConfiguracoes = "Configurações";
inline constexpr const char* kGrupoFiltro = " Filtrar: ";
inline constexpr const char* kGrupoArquivosEm = "Arquivos em:";
// These std::array sizes are fixed: fewer initializers than the size leave null pointers at the
// end, and more do not compile, so the size and the entries change together.
inline constexpr std::array<const char*, 3> kOpcoesArquivosEm = {"Local", "Servidor", "Outros"};
inline constexpr const char* kGrupoServidor = " Selecione o Servidor para Download ";
inline constexpr const char* kGrupoLista = "Arquivos para Download";
inline constexpr const char* kGrupoDias = "Dias da Semana";
inline constexpr const char* kGrupoHorarios = "Horários";
inline constexpr const char* kRotuloPasta = "Arquivos atualizados em:";
inline constexpr const char* kRotuloEsquema = "Definição de tabelas em:";
inline constexpr const char* kRotuloServidorProxy = "Servidor:";
inline constexpr const char* kRotuloPortaProxy = "Porta:";
inline constexpr const char* kRotuloUsuarioProxy = "Usuário:";
inline constexpr const char* kRotuloSenhaProxy = "Senha:";
inline constexpr const char* kRotuloTipoAgenda = "Tipo de instalação:";
inline constexpr std::array<const char*, 2> kTiposAgenda = {"Serviço", "Aplicação"};
inline constexpr const char* kAguarde = "           Aguarde, Verificando Arquivos ...";
inline constexpr const char* kBaixandoInicial = "Baixando 1 de 9";

// Buttons and check boxes.
inline constexpr const char* kBotaoVerifica = "Verificar Atualizações";
inline constexpr const char* kBotaoDownload = "Efetuar Downloads";
inline constexpr const char* kBotaoFechar = "Fechar";
// The "&" marks the following letter as the keyboard mnemonic in toolkits that read that
// convention, where a literal ampersand needs "&&".
inline constexpr const char* kBotaoInstalar = "&Instalar Agendamento";
inline constexpr const char* kBotaoDesinstalar = "&Desinstalar Agendamento";
inline constexpr const char* kBotaoUsuarioRede = "Usuário de Rede...";
inline constexpr const char* kBotaoSalvar = "&Salvar";
inline constexpr const char* kBotaoLimpar = "&Limpar";
inline constexpr const char* kBotaoProxySistema = "?";
inline constexpr const char* kCaixaBeta = "Vrs. Beta";
inline constexpr const char* kCaixaFtp = "Baixar por FTP";
inline constexpr const char* kCaixaAcelerador = "Baixar Usando Acelerador";
inline constexpr const char* kCaixaPassivo = "Passive";
inline constexpr const char* kCaixaDescompacta = "Descompactar instaladores automaticamente ao termino do download";

// Tray menu.
inline constexpr const char* kMenuAbrir = "&Abrir";
inline constexpr const char* kMenuFinalizar = "&Finalizar";

// The network credentials dialog (TfrmAutenticaUsuarioWindows).
inline constexpr const char* kTituloCredenciais = "Configuração do usuário de autenticação na rede";
// The escaped backslash shows as one backslash and the escaped quotes as quotes; the single "\r"
// splits the label into two lines.
inline constexpr const char* kRotuloUsuarioRede =
    "Nome de Usuário na Rede [Se existir Domínio na \rrede, informar antes o Domínio e separar com barra \"\\\"]:";
// Three "\r" breaks give four lines, and the indenting spaces are kept.
inline constexpr const char* kExemplosUsuarioRede =
    " Exemplos:\r     NOME_DO_DOMINIO\\NOME_DO_USUARIO\r   ou\r     NOME_DO_USUARIO";
inline constexpr const char* kRotuloSenhaRede = "Senha do Usuário na Rede:";
inline constexpr const char* kBotaoSair = "Sai&r";

// The history page's save dialog.
inline constexpr const char* kTituloSalvaHistorico = "Atualizador do KOVA 8.0 - Salvar Histórico de Mensagens ";
inline constexpr const char* kFiltroSalvaHistorico = "Documentos de Texto (*.txt)";
// The proposed file name carries no extension.
inline constexpr const char* kNomeSalvaHistorico = "Histórico de Mensagens do Atualizador KOVA 8";

// There are 28 entries: one word first, then 27 two-letter codes, so index 0 differs in kind from
// the rest, and the array size must follow any change.
inline constexpr std::array<const char*, 28> kEstados = {"TODOS", "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO",
                                                         "MA",    "MT", "MS", "MG", "PA", "PB", "PR", "PE", "PI", "RJ",
                                                         "RN",    "RS", "RO", "RR", "SC", "SP", "SE", "TO"};

// The fixed size of the main window, in pixels at 96 dots per inch.
inline constexpr int kLarguraJanela = 775;
// Both sizes are 96-dpi pixels; a view at another density scales them by its dpi over 96. For
// example, 775 becomes about 969 at 120 dpi.
inline constexpr int kAlturaJanela = 611;

}  // namespace kova::app::visao
