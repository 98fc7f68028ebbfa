// Draws the main window with a filled list into a PNG (offscreen platform) and
// reports how long the window took to open with the built-in list.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "app/janela_principal.h"
#include "app/traducao.h"
#include "config/renovador.h"
#include "versao.h"

namespace {

// One list row: file name, description, then the texts of the web version, PC version, size and
// upload columns, and whether its box is checked.
struct Amostra {
  const char *arquivo, *descricao, *web, *pc, *tamanho, *upload;
  bool marcado;
};

// What the list looks like after a check that found three files.
const Amostra kAmostras[] = {
    {"kova8.exe", "KOVA 8 - Módulo Principal", "8.26.3.112", "8.26.3.112", "18.245,50Kb", "02/12/2026", false},
    {"contabil.exe", "Contabilidade Pública", "8.26.4.20", "8.26.3.98", "9.812,75Kb", "10/12/2026", true},
    {"empenho.exe", "Empenhos e Liquidações", "8.26.4.7", "8.26.4.7", "6.120,00Kb", "08/12/2026", false},
    {"folha.exe", "Folha de Pagamento", "8.26.4.15", "8.26.2.40", "11.004,25Kb", "11/12/2026", true},
    {"kova9.chm", "Ajuda do Sistema", "11/12/2026 09:30", "01/11/2026 08:00", "25.600,00Kb", "11/12/2026", false},
    {"orcamento.exe", "Orçamento Anual", "8.26.4.2", "8.26.4.2", "7.333,10Kb", "05/12/2026", false},
    {"patrimonio.exe", "Patrimônio", "8.26.3.60", "8.26.3.60", "5.440,00Kb", "28/11/2026", false},
    {"tesouraria.exe", "Tesouraria", "8.26.4.11", "", "4.980,60Kb", "12/12/2026", true},
    {"tributos.exe", "Tributos Municipais", "8.26.3.77", "8.26.3.77", "8.001,90Kb", "30/11/2026", false},
};

}  // namespace

int main(int argc, char** argv) {
  // Started first, so the time reported includes building the QApplication and loading the
  // translation.
  QElapsedTimer relogio;
  relogio.start();
  // Without an output path it prints the usage and exits with 2; a failed save exits with 1.
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s arquivo.png\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  // As in the application, closing the last window does not end the event loop.
  QApplication::setQuitOnLastWindowClosed(false);
  kova::app::CarregaTraducao(app);
  // Fresh temporary folders for the program and the configuration, removed when main returns.
  QTemporaryDir programa, configuracao;
  const std::string pp = programa.path().toStdString() + "/";
  const std::string pc = configuracao.path().toStdString() + "/";

  kova::platform::RelogioSistema agora;
  kova::platform::AmbienteFixo ambiente;
  kova::install::EstadoAtualizador estado;
  // A default-built Renovador supplies the two built-in servers.
  const kova::config::Renovador r;
  estado.servidores = {r.SERVIDOR1, r.SERVIDOR2};
  kova::app::Dependencias d;
  d.pastaPrograma = pp;
  d.pastaConfiguracao = [pc] { return pc; };
  // Every type resolves to the same ESQUEMA folder under the configuration folder.
  d.caminhoPorTipo = [pc](const std::string&) { return pc + "ESQUEMA/"; };
  d.versao = kova::kVersaoProjeto;
  d.relogio = &agora;
  d.ambiente = &ambiente;
  kova::app::TFKOVADownload janela(estado, d);
  janela.show();
  // One pass of events lets the window draw before the elapsed time is read.
  QCoreApplication::processEvents();
  std::printf("Janela aberta com a lista padrão (%zu linhas) em %lld ms\n", estado.lista.Quantidade(),
              static_cast<long long>(relogio.elapsed()));

  // The built-in list is replaced by the samples; each row's column texts are set directly instead
  // of being derived from the record.
  estado.lista.Limpa();
  for (const auto& a : kAmostras) {
    kova::catalog::RegistroCatalogo reg;
    reg.ARQUIVO = a.arquivo;
    reg.DESCRICAO = a.descricao;
    auto& l = estado.lista.Adiciona(reg);
    l.subitens = {a.descricao, a.web, a.pc, a.tamanho, a.upload};
    l.marcado = a.marcado;
  }
  janela.atualizaLista();
  // Three samples are checked (contabil, folha, tesouraria), matching this status text.
  janela.defineStatus("Existem 3 Arquivos Disponíveis para Atualização");
  // The bar full at 9 of 9, one step per sample.
  janela.defineProgresso(kova::platform::Barra::Pro, 9, 9);
  QCoreApplication::processEvents();
  // The window is rendered to a pixmap and saved in the format the file's extension names.
  if (!janela.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "não foi possível gravar %s\n", argv[1]);
    return 1;
  }
  std::printf("Imagem gravada em %s\n", argv[1]);
  janela.FormDestroy();
  return 0;
}
