/*
 * Matches an upper-case copy of a database error's text against a fixed series of rules and shows
 * one message box for each rule that matches, so one error can bring several boxes, in the order
 * the checks are written. Two rules read the suite database through BancoSuite. Each counts as
 * unmatched when the pointer is null or a read raises. When no rule counts as matched, a generic
 * box with the raw text is shown. Every box goes through Caixa, which calls ui.processMessages()
 * before showing it.
 */
#include "errors/dataset_erro.h"

#include <utility>

namespace kova::errors {

using platform::Icone;
using platform::Mensagem;

namespace {

// ASCII letters only: accented letters match only when the server already
// wrote them in upper case.
std::string MaiusculasAscii(std::string s) {
  // Changes bytes one for one, so every index found in the upper-case copy is also valid in the
  // original text, which Trecho relies on.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool Contem(const std::string& u, const char* palavra) { return u.find(palavra) != std::string::npos; }

// "\n" + M from where the word starts up to and including the next double quote.
std::string Trecho(const std::string& m, const std::string& u, const char* palavra) {
  // Called only after Contem found the word, so inicio is never npos. Example: for m = violation
  // of FK_ITEM" on T, the result is a line break followed by FK_ITEM and its closing quote.
  // Without a later quote, the excerpt runs to the end of m.
  const std::size_t inicio = u.find(palavra);
  const std::size_t aspas = m.find('"', inicio);
  const std::size_t fim = aspas == std::string::npos ? m.size() : aspas + 1;
  // Appended, not "\n" + substr: g++ 12 at -O3 warns falsely (-Wrestrict) on the latter.
  std::string trecho = "\n";
  trecho.append(m, inicio, fim - inicio);
  return trecho;
}

void Caixa(platform::PortaUI& ui, const std::string& texto, const char* titulo, Icone icone, bool semDono) {
  ui.processMessages();
  Mensagem m;
  m.texto = texto;
  m.titulo = titulo;
  m.icone = icone;
  m.semDono = semDono;
  ui.caixaMensagem(m);
}

// Atencao boxes keep the owner window and use the warning icon. Erro boxes are shown without an
// owner and use the error icon.
void Atencao(platform::PortaUI& ui, const std::string& texto) { Caixa(ui, texto, "Atenção", Icone::Aviso, false); }
void Erro(platform::PortaUI& ui, const std::string& texto) { Caixa(ui, texto, "Erro", Icone::Erro, true); }

// Rule 1 applies when the first parameter is exactly N or ME, or the second is exactly N. Any
// other pair, empty strings included, rejects it.
bool PermiteDetalhamento(BancoSuite& banco) {
  const auto [p1, p2] = banco.parametrosDesconto();
  return p1 == "N" || p1 == "ME" || p2 == "N";
}

bool RegraDetalhamento(const std::string& m, platform::PortaUI& ui, BancoSuite* banco) {
  if (banco == nullptr) return false;
  // A raise while reading the parameters counts as no match, so the error still reaches the
  // fallback unless another rule shows a box.
  try {
    if (!PermiteDetalhamento(*banco)) return false;
  } catch (...) {
    return false;
  }
  Atencao(
      ui,
      "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\rConforme parametrizado, o "
      "sistema está controlando o saldo financeiro do desconto pelo Detalhamento da Ficha de Receita. \r\rVerifique "
      "se existe Detalhamento da Conta Corrente igual o Detalhamento da Ficha de Receita. \r\rOBS: Esta verificação "
      "ocorre independente do Detalhamento da Conta Corrente possuir data de encerramento. \r\rDescrição do "
      "problema: \r" +
          m);
  return true;
}

bool RegraBloqueio(const std::string& m, platform::PortaUI& ui, BancoSuite* banco) {
  if (banco == nullptr) return false;
  BloqueioBanco b;
  try {
    b = banco->bloqueio();
  } catch (...) {
    return false;
  }
  // Only the exact value S shows the lock text with the user's name and message. Any other value
  // shows the database error as it came.
  if (b.BLOQBANCO != "S") {
    Erro(ui, m);
  } else {
    Erro(ui,
         "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA Operação será "
         "cancelada.\r\rUsuário responsável pelo bloqueio: " +
             b.BLOQNOME + "\r" + "Mensagem do usuário: " + b.BLOQMSG + "\r" + "\r" + "Erro:" + m);
  }
  return true;
}

}  // namespace

// Rules 1 and 8 assign r from their helper's result, and the other rules set it to true. The
// function itself returns true in every case.
bool TrataErroDataset(const std::string& m, platform::PortaUI& ui, BancoSuite* banco) {
  const std::string u = MaiusculasAscii(m);
  bool r = false;
  if (Contem(u, "UNQ1_DESCON_DETALHE") && Contem(u, "_RECEIT_DESCON_DETALHE") && Contem(u, "_DESCSUB") &&
      Contem(u, "_SUBORD"))
    r = RegraDetalhamento(m, ui, banco);
  if (Contem(u, "DEADLOCK")) {
    Atencao(ui,
            "Ocorreram Problemas com conflito de transação! \r\rTente novamente! Se persistir o problema entre em "
            "contato com seu representante ou suporte técnico, informando o problema abaixo.\r\rDescrição do "
            "problema: \r" +
                m);
    r = true;
  }
  if (Contem(u, "VALOR_MENOR_ANULADO")) {
    Erro(ui,
         "Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo devido já existir uma "
         "anulação! \rA Operação será cancelada.\r\r Checagem:" +
             Trecho(m, u, "VALOR_MENOR_ANULADO"));
    r = true;
  }
  if (Contem(u, "FK_")) {
    Erro(ui,
         "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando alterar ou excluir...\rA "
         "Operação será cancelada.\r\r Erro de chave estrangeira:" +
             Trecho(m, u, "FK_"));
    r = true;
  }
  if (Contem(u, "UNIQUE INDEX") || Contem(u, "PK_")) {
    Erro(ui, "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será cancelada.\r" + u);
    r = true;
  }
  if (Contem(u, "MUST HAVE A VALUE")) {
    Erro(ui, "Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor");
    r = true;
  }
  if (Contem(u, "COLUMN UNKNOWN")) {
    Erro(ui,
         "Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar Atualização do "
         "ESQUEMA...\r\rPode ser Necessário Atualizar o Banco do Exercicio Anterior\r\rErro Campo Não Encontrado:" +
             u);
    r = true;
  }
  if (Contem(u, "OPERAÇÃO NÃO PERMITIDA, BANCO DE DADOS BLOQUEADO!") || Contem(u, "FALHA CATASTRÓFICA"))
    r = RegraBloqueio(m, ui, banco);
  // The fallback appears only when r is still false after every check.
  if (!r) Erro(ui, "Ocorreram Problemas...\r" + m);
  return true;
}

}  // namespace kova::errors
