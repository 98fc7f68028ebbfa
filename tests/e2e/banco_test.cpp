// End-to-end: the update store as "renovador --agendado" creates and fills it
// on the embedded engine, when it is killed, and when a row cannot be stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "agendado.h"
#include "store/firebird.h"
#include "store_firebird.h"
#include "transfer_servidores.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

const std::string kBanco = "KOVA_8/ESQUEMA/TABEXE.FDB";

class Banco : public Agendado {
 protected:
  void SetUp() override {
    PreparaFirebirdEmbutido();
    Agendado::SetUp();
    publicados.push_back({"outro.exe", "1.0.0.0"});
    Publica();
  }

  // ARQUIVO and DESCRICAO of every stored row, by name; the attachment goes before the next run.
  std::vector<std::pair<std::string, std::string>> Linhas() {
    store::fb::Anexo a = store::fb::Anexo::conecta({(inst / kBanco).string(), "SYSDBA", "", "UTF8", 3});
    store::fb::Transacao t(a);
    store::fb::Comando c(t, "SELECT ARQUIVO, DESCRICAO FROM ATUALIZACAO ORDER BY ARQUIVO");
    c.executa();
    std::vector<std::pair<std::string, std::string>> r;
    while (c.proxima()) r.emplace_back(std::get<std::string>(c.valor(0)), std::get<std::string>(c.valor(1)));
    return r;
  }
  std::vector<std::string> Arquivos() {
    std::vector<std::string> r;
    for (const auto& l : Linhas()) r.push_back(l.first);
    return r;
  }
  bool Pendente() const {
    return fs::exists(inst / "renovador.estado") &&
           PastaTemp::le(inst / "renovador.estado").find("Pendente") != std::string::npos;
  }

  const std::vector<std::string> todos = {"7z.dll", "7za.dll", "modulo.exe", "outro.exe"};
};

// Killed after each statement of the store's first creation and once it is
// complete, each run going on from what the one before left: no store is ever
// under its name until it is whole, and the next run makes one and fills it.
TEST_F(Banco, MortoEmCadaPassoDaCriacaoNuncaDeixaUmBancoPelaMetade) {
  ServidorHttpTeste http(servidor.caminho());
  escreveRenovador(http.base() + "web/");
  std::vector<std::string> passos;
  for (int i = 1; i <= 16; ++i) passos.push_back("banco-" + std::to_string(i));
  passos.push_back("banco-completo");
  for (const auto& passo : passos) {
    SCOPED_TRACE(passo);
    MataNoPasso(passo);
    EXPECT_FALSE(fs::exists(inst / kBanco));
    EXPECT_TRUE(Pendente());
  }
  const auto r = Executa(http.base() + "web/");
  EXPECT_EQ(r.termino.codigo, 0) << r.saida;
  EXPECT_EQ(Arquivos(), todos);
  EXPECT_FALSE(fs::exists(inst / (kBanco + ".criando")));
  EXPECT_FALSE(Pendente());
}

// What a creation cut short by an earlier version, a full disk or a copy left
// under the store's name: a file that does not open as a database is set aside
// and the store made again; a store with rows keeps them.
TEST_F(Banco, ArquivoDanificadoNoLugarDoBancoERefeito) {
  ServidorHttpTeste http(servidor.caminho());
  ASSERT_EQ(Executa(http.base() + "web/").termino.codigo, 0);
  const std::string completo = PastaTemp::le(inst / kBanco);
  std::mt19937 gerador(29);
  std::string lixo(8192, '\0');
  for (auto& b : lixo) b = static_cast<char>(gerador());
  struct Caso {
    const char* caso;
    std::string bytes;
    bool refeito;
  };
  const std::vector<Caso> casos = {{"vazio", "", true},
                                   {"sem cabeçalho de banco", lixo, true},
                                   {"cortado", completo.substr(0, 16384), true},
                                   {"completo", completo, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.caso);
    fs::remove(inst / (kBanco + ".danificado"));
    inst.escreve(kBanco, c.bytes);
    inst.escreve("modulo.exe", BytesDoModulo({"modulo.exe", "1.0.0.0"}));

    const auto r = Executa(http.base() + "web/");

    EXPECT_EQ(r.termino.codigo, 0) << r.saida;
    EXPECT_EQ(r.saida.find("foi refeito, e o arquivo anterior ficou como") != std::string::npos, c.refeito) << r.saida;
    EXPECT_EQ(fs::exists(inst / (kBanco + ".danificado")), c.refeito);
    if (c.refeito) {
      EXPECT_EQ(PastaTemp::le(inst / (kBanco + ".danificado")), c.bytes);
    }
    EXPECT_EQ(Arquivos(), todos);
  }
}

// A row the store cannot take is a failed file of the run, and the next run
// stores it; a description longer than its column is cut instead.
TEST_F(Banco, LinhaQueNaoPodeSerGravadaFalhaEFicaParaAProxima) {
  ServidorHttpTeste http(servidor.caminho());
  const std::string longa(40 << 10, 'd');
  ReescreveCatalogo(servidor / "web/contabilidade/kova8zip", {}, [&](std::string& xml) {
    const auto p = xml.find("DESCRICAO=\"", xml.find("ARQUIVO=\"modulo.exe\"")) + 11;
    xml.replace(p, xml.find('"', p) - p, longa);
  });
  PastaTemp fora;
  fs::create_symlink(fora.escreve("outro.zip", "de fora"), inst / "outro.zip");
  inst.escreve("outro.exe", BytesDoModulo({"outro.exe", "1.0.0.0"}));

  const auto r = Executa(http.base() + "web/");

  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_NE(r.saida.find("Arquivo não gravado no banco de atualizações: outro.exe - "), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("A descrição de modulo.exe no catálogo passa de 255 caracteres"), std::string::npos);
  EXPECT_EQ(r.saida.find("Fim da Atualização!"), std::string::npos);
  EXPECT_TRUE(Pendente());
  const auto linhas = Linhas();
  const auto modulo = std::find_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.first == "modulo.exe"; });
  ASSERT_NE(modulo, linhas.end());
  EXPECT_EQ(modulo->second, longa.substr(0, 255));
  EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(), [](const auto& l) { return l.first == "outro.exe"; }), 0);

  fs::remove(inst / "outro.zip");
  const auto denovo = Executa(http.base() + "web/");
  EXPECT_EQ(denovo.termino.codigo, 0) << denovo.saida;
  EXPECT_NE(denovo.saida.find("refazendo"), std::string::npos) << denovo.saida;
  EXPECT_EQ(Arquivos(), todos);
  EXPECT_FALSE(Pendente());
}

// A store that cannot be opened at all fails the store step only: the
// modules are installed and the run says so.
TEST_F(Banco, BancoQueNaoAbreNaoDesfazODownload) {
  ServidorHttpTeste http(servidor.caminho());
  fs::create_directories(inst / kBanco);  // a folder in the store's place

  const auto r = Executa(http.base() + "web/");

  EXPECT_EQ(r.termino.codigo, 1) << r.saida;
  EXPECT_EQ(PastaTemp::le(inst / "modulo.exe"), BytesDoModulo({"modulo.exe", "2.0.0.0"}));
  EXPECT_NE(r.saida.find("O banco de atualizações não pôde ser atualizado: "), std::string::npos) << r.saida;
  EXPECT_NE(r.saida.find("os arquivos foram instalados, mas o banco de atualizações não foi atualizado."),
            std::string::npos);
  EXPECT_EQ(r.saida.find("o Download não foi Realizado"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(inst / kBanco));
  EXPECT_TRUE(Pendente());
}

}  // namespace
}  // namespace kova::testes
