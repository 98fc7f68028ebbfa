// TfrmMsgService's memo receives the output while the command runs, in whole
// lines: a script that goes on only once its first line was shown, and
// pieces split inside a character and between CR and LF. Built for Linux
// (/bin/sh) and for Windows (cmd.exe under Wine).
#include <gtest/gtest.h>

#include <fstream>

#include "fake_ui.h"
#include "platform/forma_servico.h"
#include "schedule/servico.h"
#include "temp_dir.h"

namespace kova::schedule {
namespace {

namespace fs = std::filesystem;

// Records each piece; the first one raises the signal the script waits for.
class JanelaPedacos : public JanelaComando {
 public:
  explicit JanelaPedacos(fs::path sinal) : sinal_(std::move(sinal)) {}
  std::vector<std::string> pedacos;
  void Mostra() override {}
  void Progresso(int, int) override {}
  void Limpa() override { pedacos.clear(); }
  void Acrescenta(const std::string& t) override {
    pedacos.push_back(t);
    std::ofstream(sinal_) << "x";
  }
  void Fecha() override {}

 private:
  fs::path sinal_;
};

// Waits (bounded) for the signal after the first line, then writes the rest;
// "sem sinal" when the memo never got the first line while it ran.
std::string Script(const fs::path& sinal) {
  if (platform::kScriptsEmLote)
    return "@echo off\r\necho um\r\nset n=0\r\n:espera\r\nif exist \"" + sinal.string() +
           "\" goto segue\r\nset /a n+=1\r\nif %n% lss 20000 goto espera\r\necho sem sinal\r\n:segue\r\n"
           "echo dois\r\n";
  return "printf 'um\\n'\ni=0; while [ ! -e '" + sinal.string() +
         "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n[ -e '" + sinal.string() +
         "' ] || echo 'sem sinal'\nprintf 'dois \\303'; sleep 0.1; printf '\\247\\r'; sleep 0.1; printf '\\nfim'\n";
}

TEST(ExecutaComandoNoMemo, LinhasInteirasEnquantoOComandoRoda) {
  testes::PastaTemp pasta;
  const fs::path script = pasta.escreve(platform::kScriptsEmLote ? "vivo.bat" : "vivo.sh", Script(pasta / "sinal"));
  testes::FakeUI ui;
  JanelaPedacos janela(pasta / "sinal");
  const std::string saida = ExecutaComandoNoMemo(platform::ComandoScript(script), janela, ui);

  const std::string esperado = platform::kScriptsEmLote ? "um\r\ndois\r\n" : "um\ndois \xc3\xa7\r\nfim";
  EXPECT_EQ(saida, esperado);
  ASSERT_FALSE(janela.pedacos.empty());
  EXPECT_EQ(janela.pedacos.front(), platform::kScriptsEmLote ? "um\r\n" : "um\n");
  std::string juntos;
  for (std::size_t i = 0; i < janela.pedacos.size(); ++i) {
    if (i + 1 < janela.pedacos.size()) {
      EXPECT_TRUE(janela.pedacos[i].ends_with('\n')) << janela.pedacos[i];
    }
    juntos += janela.pedacos[i];
  }
  EXPECT_EQ(juntos, saida);
}

}  // namespace
}  // namespace kova::schedule
