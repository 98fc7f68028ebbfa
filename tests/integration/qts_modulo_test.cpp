// The launch authorization against the main module's stand-in running as a process.
#include "integration/qts_modulo.h"

#include <gtest/gtest.h>

#include <memory>

#include "config/renovador.h"
#include "fake_ui.h"
#include "ipc_teste.h"

namespace kova::integration {
namespace {

using namespace std::chrono_literals;

// The updater's own name gives "0" with or without a folder or the .exe suffix; the second
// argument can change the code, as "folha.exe" gives "10", or "9" with "RPPS".
TEST(CodigoModulo, OAtualizadorEOQueNaoEstaNaTabelaDaoZero) {
  EXPECT_EQ(CodigoModulo("/opt/kova/renovador"), "0");
  EXPECT_EQ(CodigoModulo("RENOVADOR.EXE"), "0");
  EXPECT_EQ(CodigoModulo("/kova/Contabil.exe"), "1");
  EXPECT_EQ(CodigoModulo("folha.exe"), "10");
  EXPECT_EQ(CodigoModulo("folha.exe", "RPPS"), "9");
}

// par gets "--registro" and a file path added before launch; mensagens are the texts of the
// message boxes, and historico holds the lines the UI logged.
struct Caso {
  const char* nome;
  std::vector<std::string> par;  // the main module's options; empty: not running
  std::vector<std::string> argumentos;
  bool liberado;
  std::vector<std::string> mensagens;
  bool statusT;
  std::vector<std::string> historico = {};  // why a silent main module was refused
};

// Each test gets a fresh message folder, helper folder, fake UI and session, and the keys come
// from a default Renovador.
class Autorizacao : public ::testing::TestWithParam<Caso> {
 protected:
  testes::PastaMensagensTemp pasta;
  testes::PastaTemp aux;
  const config::Renovador renovador;
  const schedule::ChavesMensagens chaves{renovador.CHAVES.CripAutentica, renovador.CHAVES.Handshake};
  testes::FakeUI ui;
  SessaoModulo sessao;
};

TEST_P(Autorizacao, DecideEAvisa) {
  const Caso& c = GetParam();
  const auto registro = aux / "pedidos.txt";
  std::unique_ptr<testes::ParMensagens> principal;
  if (!c.par.empty()) {
    auto opcoes = c.par;
    opcoes.insert(opcoes.end(), {"--registro", registro.string()});
    principal = std::make_unique<testes::ParMensagens>("kova-modulo-principal", opcoes, opcoes[1]);
  }
  // The decision is already made when the constructor returns, so every check below reads its
  // outcome.
  TfrmQTSModulo frm(sessao, ui, chaves, c.argumentos, "/opt/kova/renovador", 2s);
  EXPECT_EQ(frm.MODULO_LIBERADO(), c.liberado);
  EXPECT_EQ(ui.textos(), c.mensagens);
  EXPECT_EQ(ui.historico, c.historico);
  for (const auto& m : ui.caixas) {
    EXPECT_EQ(m.titulo, "Atenção");
    EXPECT_EQ(m.icone, platform::Icone::Aviso);
  }
  EXPECT_EQ(sessao.StatusT, c.statusT);
  // Launch is allowed exactly when the session is both authorized and permitted.
  EXPECT_EQ(sessao.Autorizado && sessao.Permissao, c.liberado);
  // Only a main module of the chosen class is asked.
  const bool pedido = principal && ClasseModuloPrincipal(c.argumentos) == c.par[1];
  EXPECT_EQ(std::filesystem::exists(registro), pedido);
  if (pedido) {
    // The request carries the form's handle, the token of that handle and the updater's code.
    const std::string h = std::to_string(frm.handle());
    // rfind at position 0 checks that the file starts with this line; the token is the Handshake
    // key followed by the handle's digits.
    EXPECT_EQ(testes::PastaTemp::le(registro).rfind(
                  "pedido handle=" + h + " token=" + chaves.Handshake + h + " codigo=0 remetente=" + h + "\n", 0),
              0u)
        << testes::PastaTemp::le(registro);
  }
}

const std::string kKova8 = "TFrmPrincipalKOVA8", kOrla = "TFrmPrincipalORLA";

// Worked: "StatusF" is refused with kEntreComUsuario; "SemResposta" and "NuncaResponde" show the
// same box but log different lines; with "VELTA" the ORLA class is asked and a KOVA8 one is not;
// "ok" with "mosken" allows launch with no main module.
INSTANTIATE_TEST_SUITE_P(
    Casos, Autorizacao,
    ::testing::Values(Caso{"Liberado", {"--classe", kKova8}, {}, true, {}, true},
                      Caso{"StatusNemTNemF", {"--classe", kKova8, "--status", "X"}, {"ok"}, true, {}, false},
                      Caso{"StatusF", {"--classe", kKova8, "--status", "F"}, {}, false, {kEntreComUsuario}, false},
                      Caso{"EcoDeOutroHandle",
                           {"--classe", kKova8, "--eco", "QTSKOVA8RENOVADOR1999"},
                           {},
                           false,
                           {kSoPeloPrincipal},
                           true},
                      Caso{"SemPermissao", {"--classe", kKova8, "--permissao", "F"}, {}, false, {kSemPermissao}, true},
                      Caso{"SemResposta",
                           {"--classe", kKova8, "--sem-resposta"},
                           {},
                           false,
                           {kSemPermissao},
                           false,
                           {kPrincipalSemAutorizacao}},
                      Caso{"NuncaResponde",
                           {"--classe", kKova8, "--trava"},
                           {},
                           false,
                           {kSemPermissao},
                           false,
                           {kPrincipalNaoRespondeu}},
                      Caso{"SemModuloPrincipal", {}, {}, false, {kSoPeloPrincipal}, false},
                      Caso{"VeltaNaoVeOKova8", {"--classe", kKova8}, {"VELTA"}, false, {kSoPeloPrincipal}, false},
                      Caso{"VeltaVeOOrla", {"--classe", kOrla}, {"VELTA"}, true, {}, true},
                      Caso{"Desenvolvimento", {}, {"ok", "mosken"}, true, {}, true}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace kova::integration
