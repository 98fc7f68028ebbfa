// End-to-end: what a hostile download server sends never harms more than the
// files it is meant to update.
#include <algorithm>
#include <ctime>

#include "agendado.h"
#include "catalogo_arquivos.h"
#include "cenario.h"
#include "integrity/assinatura.h"
#include "platform/arquivos.h"
#include "platform/relogio.h"
#include "schedule/log_download.h"
#include "transfer_fakes.h"

namespace kova::testes {
namespace {

namespace fs = std::filesystem;

bool TemLinha(const std::vector<std::string>& linhas, const std::string& trecho) {
  return std::any_of(linhas.begin(), linhas.end(), [&](const std::string& l) { return l.find(trecho) != l.npos; });
}

// Rows named like the updater's files or the suite's folders, in several letter cases.
TEST_F(Cenario, LinhasProtegidasSaoRecusadas) {
  // "renovador" itself is the updater's own row: never listed; another spelling is refused.
  const std::vector<std::string> protegidos = {
      "RENOVADOR", "Renovador.INI", "downloadftp.ini", "PROXI.TXT",  "renovador.estado", "renovador.trava",
      "KOVA.INI",  "kova_8",        "Esquema",         "tabexe.fdb", "downloadlog",      ".Renovador-Parcial"};
  std::vector<ModuloPublicado> mods = {{"modulo.exe", "2.0.0.0"}};
  for (const auto& n : protegidos) mods.push_back({n, "", "do servidor"});
  Publica(mods);
  Local({"modulo.exe", "1.0.0.0"});
  for (const char* n : {"renovador", "renovador.ini", "proxi.txt", "KOVA.INI", "kova_8/ESQUEMA/TABEXE.FDB"})
    inst.escreve(n, "local");
  fs::create_directory(inst / "DownloadLog");

  EXPECT_TRUE(at->VerificaAtualizacoes(true));

  EXPECT_EQ(VersaoLocal("modulo.exe"), "2.0.0.0");  // the rest of the run goes on
  for (const char* n : {"renovador", "renovador.ini", "proxi.txt", "KOVA.INI", "kova_8/ESQUEMA/TABEXE.FDB"})
    EXPECT_EQ(Le(n), "local") << n;
  EXPECT_TRUE(fs::is_directory(inst / "kova_8"));
  EXPECT_FALSE(fs::exists(inst / "kova_8_old"));
  for (const auto& n : protegidos) {
    if (!Marcado(n)) continue;  // a folder with no date is not offered
    EXPECT_TRUE(TemLinha(ui.historico, "Arquivo ignorado: \"" + n + "\"")) << n;
    EXPECT_FALSE(Existe(n + "_old")) << n;
  }
}

// Archives whose entries name protected files, leave the row's folder or are
// damaged: nothing of them is installed, the history says so, the old file stays.
TEST_F(Cenario, ArquivosCompactadosHostisNaoInstalamNada) {
  publicacao.resumos = false;  // rows with hashes would refuse these archives before unpacking
  const ModuloPublicado novo{"modulo.exe", "2.0.0.0"};
  std::vector<std::vector<EntradaArquivo>> hostis;
  for (const char* p : {"KOVA.INI", "kova.ini", "renovador", "RENOVADOR.INI", "Proxi.txt", "downloadftp.ini",
                        "KOVA_8/ESQUEMA/TABEXE.FDB", "ESQUEMA/versao.xml", "DownloadLog/LOG.TXT", "outra/x.exe"})
    hostis.push_back({{"modulo.exe", BytesDoModulo(novo)}, {p, "do servidor"}});
  hostis.push_back({{"modulo.exe", BytesDoModulo(novo)}, {"bomba.dat", std::string(32 << 20, '\0')}});
  for (std::size_t i = 0; i <= hostis.size(); ++i) {
    SCOPED_TRACE(i);
    for (const char* n : {"modulo.exe", "modulo.zip"}) fs::remove(inst / n);
    Publica({novo});
    if (i < hostis.size()) {
      CriaZipLibarchive(publicada / "modulo.zip", hostis[i]);
    } else {  // cut in the middle
      const std::string zip = PastaTemp::le(publicada / "modulo.zip");
      servidor.escreve("web/contabilidade/kova8zip/modulo.zip", zip.substr(0, zip.size() / 2));
    }
    Local({"modulo.exe", "1.0.0.0"});
    inst.escreve("KOVA.INI", "local");
    ui.historico.clear();

    EXPECT_FALSE(at->VerificaAtualizacoes(true));  // the file failed

    EXPECT_EQ(VersaoLocal("modulo.exe"), "1.0.0.0");
    EXPECT_EQ(Le("KOVA.INI"), "local");
    EXPECT_TRUE(
        TemLinha(ui.historico, "Arquivo não atualizado: modulo.exe - o arquivo baixado não pôde ser descompactado"));
    for (const char* n :
         {"renovador", "renovador.ini", "proxi.txt", "outra", "bomba.dat", "kova_8", "DownloadLog", "modulo.exe_old"})
      EXPECT_FALSE(Existe(n)) << n;
  }
}

// One more row, with `atributos`, at the end of the catalog.
std::function<void(std::string&)> LinhaAMais(const std::string& atributos) {
  return [atributos](std::string& xml) {
    xml.insert(xml.find("</ROWDATA>"), "<ROW ARQUIVO=\"ruim.exe\" DESCRICAO=\"Ruim\" " + atributos + "/>\r\n");
  };
}

// The SHA256 attribute of `arquivo`'s row set to `valor` (empty: removed).
std::function<void(std::string&)> ResumoDaLinha(const std::string& arquivo, const std::string& valor) {
  return [arquivo, valor](std::string& xml) {
    const auto linha = xml.find("ARQUIVO=\"" + arquivo + "\"");
    const auto ini = xml.find(" SHA256=\"", linha);
    const auto fim = xml.find('"', ini + 9);
    xml.replace(ini, fim + 1 - ini, valor.empty() ? "" : " SHA256=\"" + valor + "\"");
  };
}

// A hostile server (or a publisher's mistake) against two modules, contabil.exe
// and folha.exe, each at 1.0.0.0 here and published at 2.0.0.0, beside a file
// of the installation that no row names (leiame.txt).
struct CasoHostil {
  const char* caso;
  bool assinado = false;
  bool resumos = true;
  std::function<void(std::string&)> catalogo;               // changes VERSAO.XML
  std::vector<EntradaArquivo> contabil;                     // the entries of contabil.zip; empty: as published
  bool folhaAlterada = false;                               // folha.zip with the right version and other bytes
  std::vector<std::pair<std::string, std::string>> depois;  // file: its bytes after the run ("": absent)
  std::vector<std::string> linhas;                          // in the history
  bool ok = false;
};

TEST_F(Cenario, CatalogosEArquivosCompactadosHostis) {
  const std::string contabil1 = BytesDoModulo({"contabil.exe", "1.0.0.0"}),
                    contabil2 = BytesDoModulo({"contabil.exe", "2.0.0.0"}),
                    folha1 = BytesDoModulo({"folha.exe", "1.0.0.0"}), folha2 = BytesDoModulo({"folha.exe", "2.0.0.0"});
  const std::string alterado = install::TextoArquivoAlterado("folha.zip");
  const auto semConferir = [](const std::string& motivo) {
    return install::TextoArquivoNaoConferido("folha.zip", motivo);
  };
  const std::vector<CasoHostil> casos = {
      // One bad row never switches the hash check off, signed or not.
      {"TAMANHO fora da faixa",
       false,
       true,
       LinhaAMais("TAMANHO=\"1e17\""),
       {},
       true,
       {{"folha.exe", folha1}, {"contabil.exe", contabil2}},
       {alterado}},
      {"TAMANHO fora da faixa, catálogo assinado",
       true,
       true,
       LinhaAMais("TAMANHO=\"1e17\""),
       {},
       true,
       {{"folha.exe", folha1}, {"contabil.exe", contabil2}},
       {alterado}},
      {"DATA inválida", false, true, LinhaAMais("DATA=\"20241399\""), {}, true, {{"folha.exe", folha1}}, {alterado}},
      {"HORA inválida", false, true, LinhaAMais("HORA=\"99:99:99000\""), {}, true, {{"folha.exe", folha1}}, {alterado}},
      {"VERSAO inválida", false, true, LinhaAMais("VERSAO=\"abc\""), {}, true, {{"folha.exe", folha1}}, {alterado}},
      // A catalog with hashes never passes a file without a valid one.
      {"resumo da linha retirado",
       false,
       true,
       ResumoDaLinha("folha.exe", ""),
       {},
       true,
       {{"folha.exe", folha1}, {"contabil.exe", contabil2}},
       {semConferir("o catálogo de versões não traz o resumo SHA-256 deste arquivo")}},
      {"resumo da linha inválido",
       false,
       true,
       ResumoDaLinha("folha.exe", "zz"),
       {},
       false,
       {{"folha.exe", folha1}, {"contabil.exe", contabil2}},
       {semConferir("o resumo SHA-256 deste arquivo no catálogo de versões é inválido")}},
      // An archive never replaces another row's file; what it writes besides
      // its own is named, and undone when its row fails.
      {"arquivo de outra linha",
       false,
       false,
       nullptr,
       {{"contabil.exe", contabil2}, {"folha.exe", "8 bytes"}},
       false,
       {{"contabil.exe", contabil1}, {"folha.exe", folha2}, {"leiame.txt", "original"}},
       {"Arquivo não atualizado: contabil.exe - o arquivo baixado traz folha.exe, que é de outra linha do catálogo"}},
      {"arquivos a mais",
       false,
       false,
       nullptr,
       {{"contabil.exe", contabil2}, {"extra.dll", "novo"}, {"LEIAME.TXT", "do servidor"}, {"contabil/m.txt", "m"}},
       false,
       {{"contabil.exe", contabil2},
        {"extra.dll", "novo"},
        {"LEIAME.TXT", "do servidor"},
        {"leiame.txt", ""},
        {"contabil/m.txt", "m"},
        {"LEIAME.TXT_old", ""}},
       {install::TextoArquivoAMais("contabil.zip", "extra.dll", false),
        install::TextoArquivoAMais("contabil.zip", "LEIAME.TXT", true)},
       true},
      {"arquivos a mais de uma linha que falha",
       false,
       false,
       nullptr,
       {{"contabil.exe", BytesDoModulo({"contabil.exe", "6.6.6.6"})},
        {"extra.dll", "novo"},
        {"LEIAME.TXT", "do servidor"},
        {"contabil/m.txt", "m"}},
       false,
       {{"contabil.exe", contabil1},
        {"extra.dll", ""},
        {"leiame.txt", "original"},
        {"contabil/m.txt", ""},
        {"leiame.txt_old", ""}},
       {"Arquivo não atualizado: contabil.exe - o arquivo recebido tem a versão 6.6.6.6"}},
      // Wrong messages of the past: both versions shown alike, a catalog over the
      // unpacking bound refused without saying so.
      {"VERSAO que não é a do texto",
       false,
       true,
       [](std::string& xml) {
         const auto p = xml.find("VERSAO=\"2000\"", xml.find("ARQUIVO=\"folha.exe\""));
         xml.replace(p, 13, "VERSAO=\"1e17\"");
       },
       {},
       false,
       {{"folha.exe", folha1}},
       {"o arquivo recebido tem a versão 2.0.0.0 (2000) e o catálogo, a versão 2.0.0.0 (100000000000000000)"}},
      {"catálogo de 20 MB",
       false,
       true,
       [](std::string& xml) { xml.insert(xml.find("<ROWDATA>"), std::string(20 << 20, ' ')); },
       {},
       false,
       {{"folha.exe", folha1}, {"contabil.exe", contabil1}},
       {"Não foi possível descompactar o arquivo verificador de versões, contate o suporte!\r\nEntrada "
        "\"VERSAO.XML\" recusada: o conteúdo descompactado excede o limite de "}},
      // The catalog's own names are no module's.
      {"linha com o nome do catálogo",
       false,
       false,
       [](std::string& xml) {
         const auto p = xml.find("ARQUIVO=\"folha.exe\"");
         xml.replace(p, 19, "ARQUIVO=\"versao.zip\"");
       },
       {},
       false,
       {{"VERSAO.XML", ""}, {"versao.zip", ""}, {"folha.exe", folha1}},
       {"Arquivo ignorado: \"versao.zip\" é um arquivo protegido da instalação"},
       true},
  };
  const auto chaves = integrity::GeraParDeChaves();
  for (const CasoHostil& c : casos) {
    SCOPED_TRACE(c.caso);
    for (const char* n : {"contabil.zip", "folha.zip", "extra.dll", "LEIAME.TXT", "contabil", "versao.zip"})
      fs::remove_all(inst / n);
    Local({"contabil.exe", "1.0.0.0"});
    Local({"folha.exe", "1.0.0.0"});
    inst.escreve("leiame.txt", "original");
    publicacao.resumos = c.resumos;
    publicacao.chaveSecreta = c.assinado ? chaves.secreta : "";
    e.chavePublica = c.assinado ? integrity::ParaBase64(chaves.publica) : "";
    Publica({{"contabil.exe", "2.0.0.0"}, {"folha.exe", "2.0.0.0"}});
    if (!c.contabil.empty()) CriaZipLibarchive(publicada / "contabil.zip", c.contabil);
    if (c.folhaAlterada) GravaZip(publicada / "folha.zip", "folha.exe", folha2 + "alterado", false);
    if (c.catalogo) ReescreveCatalogo(publicada, publicacao, c.catalogo);
    ui.historico.clear();

    EXPECT_EQ(at->VerificaAtualizacoes(true), c.ok);

    for (const auto& [nome, bytes] : c.depois) {
      if (bytes.empty()) {
        EXPECT_FALSE(fs::exists(inst / nome)) << nome;
      } else {
        EXPECT_TRUE(fs::exists(inst / nome) && Le(nome) == bytes) << nome;
      }
    }
    for (const auto& l : c.linhas) EXPECT_TRUE(TemLinha(ui.historico, l)) << l;
    EXPECT_EQ(TemLinha(ui.historico, install::kSemResumo), !c.resumos);
    for (const auto& f : fs::directory_iterator(inst.caminho()))
      EXPECT_EQ(f.path().filename().string().find("_old"), std::string::npos) << f.path();
  }
}

// The catalog comes whole; then the server misbehaves as `modo` says.
struct CasoTransferencia {
  const char* modo;
  const char* erro;
  bool continua = false;  // an interrupted transfer, kept to be continued
};

TEST_F(Cenario, CorpoSemFimEServidorQueGotejaFalham) {
  renovador.TRANSFERENCIA.TaxaMinima = 1000;
  renovador.TRANSFERENCIA.TempoTaxaMinima = 1;
  opcoes.transferencia = transfer::OpcoesDe(renovador);
  RecriaServicos();
  for (const CasoTransferencia& c :
       {CasoTransferencia{"__infinito", "O servidor enviou mais que o limite de "},
        CasoTransferencia{"__gota", "Transferência parada: menos de 1000 bytes/s", true}}) {
    SCOPED_TRACE(c.modo);
    fs::remove(inst / "modulo.zip");
    e.servidores[0].HTTP = http->base() + "web/";
    Publica({{"modulo.exe", "2.0.0.0"}});
    Local({"modulo.exe", "1.0.0.0"});
    ui.historico.clear();
    servicos->aposBaixar = [this, &c](const std::string& url) {
      if (url.find("versao.zip") != std::string::npos) e.servidores[0].HTTP = http->base() + c.modo + "/web/";
    };

    at->VerificaAtualizacoes(true);

    EXPECT_EQ(VersaoLocal("modulo.exe"), "1.0.0.0");
    EXPECT_FALSE(Existe("modulo.zip"));
    EXPECT_TRUE(TemLinha(ui.historico, c.erro));
    for (const auto& f : fs::directory_iterator(inst.caminho())) {
      if (f.path().filename() != install::kPastaParcial) {
        EXPECT_EQ(f.path().filename().string().find("parcial"), std::string::npos) << f.path();
      }
    }
    // What went beyond the bound goes; a stalled transfer stays alone in the partial folder.
    EXPECT_EQ(fs::exists(inst / install::kPastaParcial), c.continua);
    if (c.continua) {
      EXPECT_EQ(testes::NomesNaPasta(inst / install::kPastaParcial), std::vector<std::string>{".modulo.zip.parcial"});
    }
  }
}

// Links planted in the installation, under names that a run writes or reads,
// point outside it. The run never writes or reads through them.
enum class Depois { Sai, Fica, Qualquer };  // the first planted link after the run
struct Plantio {
  const char* caso;
  std::vector<std::string> nomes;  // relative to the installation
  bool pasta;                      // to a folder outside, else to a file there
  int codigo;                      // the run's exit code
  Depois depois;
  bool atualiza = true;  // the module is updated and stored
};

bool Contem(const fs::path& arquivo, const std::string& trecho) {
  return PastaTemp::le(arquivo).find(trecho) != std::string::npos;
}

// The names of the history files of this minute and the next two.
std::vector<std::string> HistoricosDosProximosMinutos() {
  std::vector<std::string> r;
  const long long agora = std::time(nullptr);
  for (int i = 0; i < 3; ++i)
    r.push_back("DownloadLog/" + schedule::NomeArquivoHistorico(platform::DataHoraLocal(agora + 60 * i)));
  return r;
}

// The regular files below `pasta`, links not followed.
std::vector<fs::path> ArquivosComuns(const fs::path& pasta) {
  std::vector<fs::path> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.is_regular_file() && !e.is_symlink()) r.push_back(e.path());
  return r;
}

TEST_F(Agendado, LigacoesPlantadasNaoSaoSeguidas) {
  ServidorHttpTeste http(servidor.caminho());
  // Up to date: never fetched, only offered to the store, which reads its archive.
  publicados.push_back({"outro.exe", "1.0.0.0"});
  Publica();
  const std::string velho = BytesDoModulo({"modulo.exe", "1.0.0.0"}), outro = BytesDoModulo(publicados.back());
  const std::vector<Plantio> casos = {
      {"pasta dos parciais", {".renovador-parcial"}, true, 0, Depois::Sai},
      {"parciais deixados",
       {".renovador-parcial/.modulo.zip.parcial", ".renovador-parcial/modulo.zip"},
       false,
       0,
       Depois::Sai},
      {"parcial do catálogo", {"KOVA_8/ESQUEMA/.versao.zip.parcial"}, false, 0, Depois::Sai},
      {"próximo histórico", HistoricosDosProximosMinutos(), false, 0, Depois::Qualquer},
      {"pasta do histórico", {"DownloadLog"}, true, 0, Depois::Fica},
      {"módulo", {"modulo.exe"}, false, 0, Depois::Sai},
      {"arquivo compactado do módulo", {"modulo.zip"}, false, 0, Depois::Sai},
      // The store never reads through it: that row is a failed file of the run.
      {"arquivo compactado que o armazenamento lê", {"outro.zip"}, false, 1, Depois::Fica},
      // The updater's own files: never replaced through or over the link; the run stops.
      {"estado", {"renovador.estado"}, false, 1, Depois::Fica, false},
      {"configuração", {"downloadftp.ini"}, false, 1, Depois::Fica, false},
  };
  for (const Plantio& c : casos) {
    SCOPED_TRACE(c.caso);
    for (const auto& f : ArquivosComuns(inst.caminho()))
      if (f.extension() == ".FDB") fs::remove(f);  // a new store each time
    for (const char* n : {"DownloadLog", ".renovador-parcial", "renovador.estado", "outro.zip", "modulo.zip"})
      fs::remove_all(inst / n);
    inst.escreve("modulo.exe", velho);
    inst.escreve("outro.exe", outro);
    inst.escreve("downloadftp.ini", "[LOCAL]\r\nACELERADOR=0\r\n");
    PastaTemp fora;
    const std::string segredo = "segredo de fora da instalação";
    const fs::path alvo = fora.escreve("alvo.txt", segredo);
    fs::permissions(alvo, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(fora / "pasta");
    for (const auto& n : c.nomes) {
      fs::remove(inst / n);
      fs::create_directories((inst / n).parent_path());
      fs::create_symlink(c.pasta ? fora / "pasta" : alvo, inst / n);
    }

    const auto r = Executa(http.base() + "web/");

    EXPECT_EQ(r.termino.codigo, c.codigo) << r.saida;
    EXPECT_EQ(PastaTemp::le(alvo), segredo);
    EXPECT_TRUE(fs::is_empty(fora / "pasta"));
    if (c.depois != Depois::Qualquer) {
      EXPECT_EQ(fs::is_symlink(inst / c.nomes[0]), c.depois == Depois::Fica);
    }
    // Nothing of the target went into a file of the installation, the store included.
    const auto arquivos = ArquivosComuns(inst.caminho());
    for (const auto& f : arquivos) EXPECT_FALSE(Contem(f, segredo)) << f;
    // The run went on: the module updated and stored, or kept when the run stopped; its history written.
    const bool atualizou = PastaTemp::le(inst / "modulo.exe") == BytesDoModulo({"modulo.exe", "2.0.0.0"});
    EXPECT_EQ(atualizou, c.atualiza);
    const auto banco =
        std::find_if(arquivos.begin(), arquivos.end(), [](const fs::path& f) { return f.extension() == ".FDB"; });
    EXPECT_EQ(atualizou, banco != arquivos.end() && Contem(*banco, PastaTemp::le(inst / "modulo.zip").substr(0, 64)));
    EXPECT_TRUE(std::any_of(arquivos.begin(), arquivos.end(), [](const fs::path& f) {
      return f.filename().string().rfind("LOG_", 0) == 0 && Contem(f, "Servidor para Download");
    }));
  }
}

// Under umask 000 what the run creates still gets its own mode: folders 0755,
// modules and archives 0644, the updater's private files 0600, the history 0640.
TEST_F(Agendado, ModosNaoDependemDaUmask) {
  ServidorHttpTeste http(servidor.caminho());
  for (const char* n : {"downloadftp.ini", "proxi.txt"}) fs::remove(inst / n);

  const auto r = ExecutaApos("umask 000", http.base() + "web/");

  ASSERT_EQ(r.termino.codigo, 0) << r.saida;
  const auto historicos = Historicos();
  ASSERT_EQ(historicos.size(), 1u);
  const std::vector<std::pair<fs::path, fs::perms>> modos = {
      {"KOVA_8/ESQUEMA/versao.zip", fs::perms(0644)},
      {"KOVA_8/ESQUEMA/versao.xml", fs::perms(0644)},
      {"DownloadLog", fs::perms(0755)},
      {historicos[0].lexically_relative(inst.caminho()), fs::perms(0640)},
      {"modulo.exe", fs::perms(0644)},
      {"modulo.zip", fs::perms(0644)},
      {"downloadftp.ini", fs::perms(0644)},
      {"proxi.txt", fs::perms(0600)},
      {"renovador.estado", fs::perms(0600)},
      {"renovador.trava", fs::perms(0600)},  // the folder's owner only: its group may not write it
  };
  for (const auto& [nome, modo] : modos) {
    const fs::path p = platform::CaminhoSemCaixa(inst / nome.parent_path(), nome.filename().string());
    EXPECT_EQ(fs::symlink_status(p).permissions(), modo) << p;
  }
  // Nothing else is writable by others either (the store's database is the engine's own).
  for (const auto& e : fs::recursive_directory_iterator(inst.caminho())) {
    if (e.path().extension() == ".FDB") continue;
    EXPECT_EQ(e.symlink_status().permissions() & (fs::perms::group_write | fs::perms::others_write), fs::perms::none)
        << e.path();
  }
}

}  // namespace
}  // namespace kova::testes
