// The schedule's registry entries under Wine, read back with reg.exe: the
// application's Run value, an older user's value moved to the machine's key,
// and the service key, which wins over both; the service program installed,
// started, stopped and removed through the batch files, cmd.exe and NET.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "errors/erro.h"
#include "fake_ui.h"
#include "platform/ambiente.h"
#include "platform/arquivos.h"
#include "platform/conta_rede.h"
#include "platform/forma_servico.h"
#include "platform/processo.h"
#include "platform/windows/sistema.h"
#include "schedule/autostart.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

const std::string kRunMaquina = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunUsuario = "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kChaveServico = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\services\\Download_KOVA8_Sv";

int Reg(std::vector<std::string> argumentos, std::string* saida = nullptr) {
  argumentos.insert(argumentos.begin(), std::string(std::getenv("SystemRoot")) + "\\system32\\reg.exe");
  const auto r = platform::ExecutaCapturando(argumentos);
  if (saida) *saida = r.saida;
  return r.termino.codigo;
}

// The data of the value "Download_KOVA8" as reg query shows it; empty when missing.
std::optional<std::string> ValorRun(const std::string& chave) {
  std::string saida;
  if (Reg({"query", chave, "/v", "Download_KOVA8"}, &saida) != 0) return std::nullopt;
  const auto tipo = saida.find("REG_SZ");
  if (tipo == std::string::npos) return std::nullopt;
  return platform::Trim(saida.substr(tipo + 6, saida.find('\n', tipo) - tipo - 6));
}

// A value of the service key as reg query shows it; empty when missing.
std::optional<std::string> ValorServico(const std::string& nome) {
  std::string saida;
  if (Reg({"query", kChaveServico, "/v", nome}, &saida) != 0) return std::nullopt;
  saida = platform::SaidaDoConsole(saida);
  const auto tipo = saida.find("REG_", saida.find(nome));
  if (tipo == std::string::npos) return std::nullopt;
  const auto inicio = saida.find_first_of(" \t", tipo);
  return platform::Trim(saida.substr(inicio, saida.find('\n', inicio) - inicio));
}

class JanelaNula : public JanelaComando {
 public:
  void Mostra() override {}
  void Progresso(int, int) override {}
  void Limpa() override {}
  void Acrescenta(const std::string&) override {}
  void Fecha() override {}
};

TEST(AutostartWindows, CaminhoComEspacoVaiEntreAspas) {
  EXPECT_EQ(platform::TextoEntradaAutostart(kNomeAutostart, "C:\\KOVA\\renovador.exe"), "C:\\KOVA\\renovador.exe");
  EXPECT_EQ(platform::TextoEntradaAutostart(kNomeAutostart, "C:\\Program Files\\KOVA\\renovador.exe"),
            "\"C:\\Program Files\\KOVA\\renovador.exe\"");
}

// One case for every step: they share the machine's keys.
TEST(AutostartWindows, InstalaMigraEDetectaPeloRegistro) {
  const auto limpa = [] {
    Reg({"delete", kRunMaquina, "/v", "Download_KOVA8", "/f"});
    Reg({"delete", kRunUsuario, "/v", "Download_KOVA8", "/f"});
    Reg({"delete", kChaveServico, "/f"});
  };
  limpa();
  testes::FakeUI ui;
  JanelaNula janela;
  const auto executavel = platform::ExecutavelAtual();
  const ContextoAutostart c{ui, janela, platform::PastasAutostartDe(platform::AmbienteSistema()),
                            platform::GerenciadorServicos("", ""), executavel};

  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Nenhum);
  ASSERT_TRUE(InstalaAgenda(c, ModoAgenda::Aplicacao));
  EXPECT_EQ(ValorRun(kRunMaquina), executavel.string());
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Aplicacao);
  ASSERT_TRUE(DesinstalaAgenda(c, ModoAgenda::Aplicacao));
  EXPECT_EQ(ValorRun(kRunMaquina), std::nullopt);
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Nenhum);

  // A value already there keeps its path.
  ASSERT_EQ(Reg({"add", kRunMaquina, "/v", "Download_KOVA8", "/d", "C:\\antigo\\renovador.exe", "/f"}), 0);
  ASSERT_TRUE(InstalaAgenda(c, ModoAgenda::Aplicacao));
  EXPECT_EQ(ValorRun(kRunMaquina), "C:\\antigo\\renovador.exe");
  Reg({"delete", kRunMaquina, "/v", "Download_KOVA8", "/f"});

  // An older installation for one user moves to the machine's key, with this program's path.
  ASSERT_EQ(Reg({"add", kRunUsuario, "/v", "Download_KOVA8", "/d", "C:\\velho\\renovador.exe", "/f"}), 0);
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Aplicacao);
  EXPECT_EQ(ValorRun(kRunMaquina), executavel.string());
  EXPECT_EQ(ValorRun(kRunUsuario), std::nullopt);

  // The service wins: the Run values are neither read nor removed.
  ASSERT_EQ(Reg({"add", kRunUsuario, "/v", "Download_KOVA8", "/d", "C:\\velho\\renovador.exe", "/f"}), 0);
  ASSERT_EQ(Reg({"add", kChaveServico, "/f"}), 0);
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Servico);
  EXPECT_EQ(ValorRun(kRunMaquina), executavel.string());
  EXPECT_EQ(ValorRun(kRunUsuario), "C:\\velho\\renovador.exe");
  EXPECT_TRUE(ui.caixas.empty());
  limpa();
}

class JanelaMemo : public JanelaComando {
 public:
  std::string tudo;  // every output shown
  void Mostra() override {}
  void Progresso(int, int) override {}
  void Limpa() override {}
  void Acrescenta(const std::string& t) override { tudo += t; }
  void Fecha() override {}
};

// The service's network account: the thread works as it while the object
// lives, and as the process's own account after; an account that cannot be
// used (Wine hands out a logon token that cannot be impersonated) is an error
// that leaves the thread as it was.
TEST(AutostartWindows, ContaDeRedeSoDuranteOPasso) {
  const auto personificando = [] {
    HANDLE token = nullptr;
    const bool tem = ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
    if (tem) ::CloseHandle(token);
    return tem;
  };
  try {
    const platform::ContaDeRede conta("DOMINIO\\usuario", "s\"nh@ 1");
    EXPECT_TRUE(personificando());
  } catch (const errors::Erro& e) {
    EXPECT_FALSE(std::string(e.what()).empty());
  }
  EXPECT_FALSE(personificando());
}

// The service program beside a stand-in updater: the window's install and
// uninstall in service mode, each through its batch files.
TEST(AutostartWindows, ServicoPelosArquivosDeLote) {
  Reg({"delete", kChaveServico, "/f"});
  testes::PastaTemp pasta;
  std::filesystem::copy_file(
      std::filesystem::path(std::getenv("KOVA_BINARY_DIR")) / "src" / "servico_win" / "DOWNLOAD_KOVA8_SV.exe",
      pasta / "DOWNLOAD_KOVA8_SV.exe");
  testes::FakeUI ui;
  JanelaMemo janela;
  const ContextoAutostart c{ui, janela, platform::PastasAutostartDe(platform::AmbienteSistema()),
                            platform::GerenciadorServicos("", ""), pasta / "renovador.exe"};

  ASSERT_TRUE(InstalaAgenda(c, ModoAgenda::Servico)) << janela.tudo;
  EXPECT_EQ(ui.textos(), std::vector<std::string>{}) << janela.tudo;
  EXPECT_NE(janela.tudo.find("Aguarde... Instalando Servico !"), std::string::npos) << janela.tudo;
  EXPECT_NE(janela.tudo.find("\xe2\x96\x84\xe2\x96\x84\xe2\x96\x84"), std::string::npos)
      << janela.tudo;  // the console's half blocks
  EXPECT_NE(janela.tudo.find("!!!  Operacao concluida com exito  !!!"), std::string::npos) << janela.tudo;
  EXPECT_EQ(ValorServico("Description"), kDescricaoServico);
  EXPECT_EQ(ValorServico("Start"), "0x2");
  EXPECT_NE(ValorServico("ImagePath").value_or("").find("DOWNLOAD_KOVA8_SV.exe"), std::string::npos);
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Servico);
  for (const char* bat : {"DOW_SERV_INSTALL.bat", "DOW_SERV_START.bat"})
    EXPECT_FALSE(std::filesystem::exists(pasta / bat)) << bat;

  janela.tudo.clear();
  ASSERT_TRUE(DesinstalaAgenda(c, ModoAgenda::Servico)) << janela.tudo;
  EXPECT_EQ(ui.textos(), std::vector<std::string>{}) << janela.tudo;
  EXPECT_EQ(ValorServico("Description"), std::nullopt);
  EXPECT_EQ(DetectaAgenda(c), ModoAgenda::Nenhum);

  // Nothing left to stop or remove: the stop's failure is shown and the removal goes on, and fails.
  ASSERT_FALSE(DesinstalaAgenda(c, ModoAgenda::Servico)) << janela.tudo;
  EXPECT_EQ(ui.textos(),
            (std::vector<std::string>{"Serviço não pode ser finalizado com êxito!",
                                      "Serviço não pode ser desinstalado com êxito!",
                                      "Ocorreram problemas e o agendamento como serviço não pode ser desinstalado!"}));

  // Without the service program nothing runs.
  ui.caixas.clear();
  std::filesystem::remove(pasta / "DOWNLOAD_KOVA8_SV.exe");
  EXPECT_FALSE(InstalaAgenda(c, ModoAgenda::Servico));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_NE(ui.caixas[0].texto.find("Arquivo “Download_KOVA8_Sv.exe” não foi encontrado!"), std::string::npos);
}

}  // namespace
}  // namespace kova::schedule
