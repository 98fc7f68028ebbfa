// End-to-end: the update check against a real HTTP server.
#include <algorithm>

#include "cenario.h"
#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "versao.h"

namespace kova::testes {
namespace {

using install::kNenhumaAtualizacao;
using platform::kSeparador;
namespace fs = std::filesystem;

const std::string kInicio = "Verificação de Atualização iniciada: 01/02/2024 as 08:30.";
const std::string kServidor = "Servidor para Download: Servidor Local";

// A scheduled check (argument true) finds the installed copies current: messages go to the history
// and to balloons, never to a box, and the run still counts as a success.
TEST_F(Cenario, NadaParaAtualizarNoAgendado) {
  ModuloPublicado a{"modulo.exe", "8.21.14.418"};
  ModuloPublicado b{"leiame.txt", "", "texto"};
  Publica({a, b});
  Local(a);
  Local(b);  // written now: newer than the published date

  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  // The history frames the run with kSeparador at both ends, while the balloons at the next line
  // carry only the three message lines without separators.
  EXPECT_EQ(ui.historico, (std::vector<std::string>{kSeparador, kInicio, kServidor, kNenhumaAtualizacao, kSeparador}));
  EXPECT_EQ(ui.baloes, (std::vector<std::string>{kInicio, kServidor, kNenhumaAtualizacao}));
  EXPECT_TRUE(ui.caixas.empty());
  ASSERT_EQ(e.lista.Quantidade(), 2u);  // the updater's own rows are never listed
  // Both the version and the date match, so the row is listed but left unticked.
  EXPECT_FALSE(Marcado("modulo.exe"));
  for (const auto& l : e.lista.Linhas()) {
    if (l.caption != "modulo.exe") continue;
    // Columns are the description, the published and the local version, a fourth value taken from
    // the row itself so its content is not pinned, and the published date; equal versions here are
    // what left the row unticked.
    EXPECT_EQ(l.subitens, (std::array<std::string, 5>{"Módulo modulo.exe", "8.21.14.418", "8.21.14.418", l.subitens[3],
                                                      "31/01/2024"}));
  }
  // The catalog extracted from the archive must now be in the schema folder, found regardless of
  // letter case.
  EXPECT_TRUE(platform::ProcuraSemCaixa(e.CAMINHO_ESQUEMA, "versao.xml"));

  // A second check keeps the first catalog as versao.xml_old.
  EXPECT_TRUE(at->VerificaAtualizacoes(false));
  EXPECT_TRUE(fs::exists(fs::path(e.CAMINHO_ESQUEMA) / "versao.xml_old"));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto, kNenhumaAtualizacao);
  EXPECT_EQ(ui.caixas[0].titulo, "Atenção");
}

TEST_F(Cenario, AtualizadorDeOutraVersaoCancela) {
  ModuloPublicado a{"modulo.exe", "2.0.0.0"};
  Publica({a}, "9.9.9.9");
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  // Lines are broken with \r and the required and current versions are both quoted, so the
  // expected text must match byte for byte.
  const std::string msg = std::string("Para utilizar essa versão!\rÉ necessário ATUALIZAR O MÓDULO para à versão ") +
                          "\"9.9.9.9\"!\rA versão atual é \"" + kova::kVersaoProjeto + "\".\rOperação cancelada!";
  // The refusal comes after the closing separator and no "nothing to update" line appears, since
  // comparison never starts.
  EXPECT_EQ(ui.historico, (std::vector<std::string>{kSeparador, kInicio, kServidor, kSeparador, msg}));
  // Nothing is listed or downloaded after a refusal, in either the plain or the packaged case.
  EXPECT_EQ(e.lista.Quantidade(), 0u);
  EXPECT_FALSE(Existe("modulo.exe"));
  // A packaged updater also tells the administrator which package to install.
  at->definePacote(true);
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  // The packaged hint is appended to the same refusal text rather than written as a separate
  // history line.
  EXPECT_EQ(ui.historico.back(), msg +
                                     "\rAtualizador instalado por pacote: instale os pacotes kova-renovador da versão "
                                     "\"9.9.9.9\" (apt install ./kova-renovador*.deb) e execute novamente.");
  EXPECT_FALSE(Existe("modulo.exe"));
}

// The catalog has no row under the updater's own name, so the required version read from it is
// empty and the refusal quotes "".
TEST_F(Cenario, SemALinhaPropriaOCatalogoNaoServe) {
  // The Windows updater's row carries this version, but the own row is "renovador".
  const std::vector<ModuloPublicado> mods = {{"renovador.exe", kova::kVersaoProjeto},
                                             {"modulo.exe", "2.0.0.0"},
                                             {"7z.dll", "9.20.0.0"},
                                             {"7za.dll", "9.20.0.0"}};
  // Local copies of the two libraries exist, yet the refusal still happens, so their presence does
  // not rescue a catalog without the own row.
  Local(mods[2]);
  Local(mods[3]);
  // The namespace-level Publica writes the modules straight into publicada instead of going
  // through the fixture's Publica.
  testes::Publica(publicada, mods);
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  EXPECT_EQ(ui.historico.back(),
            "Para utilizar essa versão!\rÉ necessário ATUALIZAR O MÓDULO para à versão \"\"!\r"
            "A versão atual é \"" +
                std::string(kova::kVersaoProjeto) + "\".\rOperação cancelada!");
  EXPECT_FALSE(Existe("modulo.exe"));
}

// With the HTTP server object reset, the fetch cannot connect; in interactive mode the failure is
// one box with the Erro icon and a fixed connection text.
TEST_F(Cenario, ServidorForaDoArEOCatalogoQueNaoVem) {
  Publica({});
  http.reset();
  EXPECT_FALSE(at->VerificaAtualizacoes(false));
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto,
            "Ocorreram problemas e a Verificação de Atualização não foi Realizada!\r\n\r\nErro: "
            "Problemas encontrados com a conexão de internet. Por favor, verifique! ...ou tente novamente mais tarde!");
  EXPECT_EQ(ui.caixas[0].icone, platform::Icone::Erro);
}

// A catalog fetch that brings nothing never falls back on what earlier runs
// left, in any spelling: the check fails and no stale archive stays.
TEST_F(Cenario, CatalogoQueNaoVemNuncaUsaOAnterior) {
  // A first successful run leaves the extracted catalog as VERSAO.XML in the schema folder, which
  // the next lines copy and seed around.
  Publica({});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  const std::filesystem::path esquema(e.CAMINHO_ESQUEMA);
  // Stale archives are planted in two spellings so that a lookup that ignores case would find one
  // of them.
  for (const char* velho : {"VERSAO.ZIP", "Versao.Zip"})
    std::filesystem::copy_file(publicada / "versao.zip", esquema / velho);
  std::filesystem::copy_file(esquema / "VERSAO.XML", esquema / "versao.xml");
  // Removing the published archive makes the second fetch bring nothing.
  std::filesystem::remove(publicada / "versao.zip");
  ui.historico.clear();
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  // The second-to-last history line, the one before the closing separator, must start with the
  // download error; rfind with position 0 tests only the prefix, since the rest carries the
  // failure detail.
  EXPECT_EQ(
      ui.historico.at(ui.historico.size() - 2)
          .rfind("Ocorreram problemas e a Verificação de Atualização não foi Realizada!\r\n\r\nErro: Não foi possível "
                 "baixar o arquivo verificador de versões: ",
                 0),
      0u)
      << ui.historico.at(ui.historico.size() - 2);
  // Every file in the schema folder is compared in lower case, so no spelling of versao.zip may
  // survive the failed run.
  for (const auto& f : std::filesystem::directory_iterator(e.CAMINHO_ESQUEMA))
    EXPECT_NE(platform::Minusculas(f.path().filename().string()), "versao.zip") << f.path();
}

// A failed fetch (here a refused FTP login) brings the kept catalog back under its own spelling.
TEST_F(Cenario, CatalogoMantidoComSuaGrafia) {
  // The first run over HTTP succeeds and leaves VERSAO.XML as the kept catalog.
  Publica({});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  // The FTP test server accepts only "kova"/"senha"; the updater is pointed at it with a wrong
  // password so the next fetch fails at login.
  ServidorFtpTeste ftp(servidor.caminho(), "kova", "senha");
  UsaFtp(ftp.porta(), "kova", "errada");
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  std::vector<std::string> nomes;
  for (const auto& f : fs::directory_iterator(e.CAMINHO_ESQUEMA)) nomes.push_back(f.path().filename().string());
  // After the failure the schema folder holds exactly one file, the kept catalog under its
  // original upper-case name, with no lower-case copy or leftover archive.
  EXPECT_EQ(nomes, std::vector<std::string>{"VERSAO.XML"});
  // The login refusal is reported in the line just before the closing separator.
  EXPECT_NE(ui.historico.at(ui.historico.size() - 2).find("Usuário ou senha recusados pelo servidor FTP"),
            std::string::npos);
}

// A proxy password that other accounts may read is named once in the history.
TEST_F(Cenario, ProxiComSenhaLegivelPorOutros) {
  // The proxy file is laid out as lines separated by \r\n, some of them blank, and holds the proxy
  // password; the warning text ends with a chmod 600 hint for that same path.
  Publica({});
  const fs::path proxi = inst.escreve("proxi.txt", "\r\n\r\nkova\r\nsegredo\r\n\r\n");
  const std::string aviso = install::kProxiExposto + proxi.string() + " (chmod 600 " + proxi.string() + ").";
  e.proxy.senha = "segredo";  // a blank host: direct connection
  // Each mode is tried on a fresh set of services with a cleared history: a file readable by
  // others or by the group must draw the warning exactly once over two checks, and owner-only
  // permissions must draw none.
  for (const auto modo : {fs::perms::others_read, fs::perms::group_read, fs::perms::none}) {
    fs::permissions(proxi, fs::perms::owner_read | fs::perms::owner_write | modo);
    // Services are rebuilt so that whatever marks the warning as already given does not carry over
    // from the previous mode.
    RecriaServicos();
    ui.historico.clear();
    EXPECT_TRUE(at->VerificaAtualizacoes(true));
    EXPECT_TRUE(at->VerificaAtualizacoes(true));
    EXPECT_EQ(std::count(ui.historico.begin(), ui.historico.end(), aviso), modo == fs::perms::none ? 0 : 1);
  }
}

// The archive is replaced by one whose only entry is outro.xml, which is not the catalog, so
// extraction is refused with the entry named.
TEST_F(Cenario, ArquivoCompactadoSemCatalogo) {
  Publica({});
  GravaZip(publicada / "versao.zip", "outro.xml", "nada", false);
  EXPECT_FALSE(at->VerificaAtualizacoes(true));
  // The refusal sits just before the closing separator, which the next assertion pins as the last
  // line.
  EXPECT_EQ(ui.historico.at(ui.historico.size() - 2),
            "Ocorreram problemas e a Verificação de Atualização não foi Realizada!\r\n\r\nErro: Não foi possível "
            "descompactar o arquivo verificador de versões, contate o suporte!\r\nEntrada \"outro.xml\" recusada: "
            "\"outro.xml\" não faz parte do catálogo.");
  EXPECT_EQ(ui.historico.back(), kSeparador);
}

// One catalog covers each ticking rule; rows with a star in the sorted list below are ticked, and
// the expected box counts those six stars (antigo, ausente.exe, ausente.txt, difere, kova8_2007,
// sp).
TEST_F(Cenario, MarcaPorVersaoPorDataEAjuda) {
  const std::vector<ModuloPublicado> mods = {{"igual.exe", "1.0.0.1"},
                                             {"difere.exe", "1.0.0.2"},
                                             {"ausente.exe", "1.0.0.1"},
                                             {"antigo.txt", "", "novo"},
                                             {"recente.txt", "", "novo"},
                                             {"ausente.txt", "", "novo"},
                                             {"kova9.chm", "", "ajuda"},
                                             {"kova8_2007.chm", "", "ajuda"},
                                             {"sp.exe", "1.0.0.1", "", {2024, 1, 31}, "SP"},
                                             {"mg.exe", "1.0.0.1", "", {2024, 1, 31}, "MG"},
                                             {"semdata.txt", "", "novo", {}}};
  // sp.exe and mg.exe are published for the states SP and MG; with the local state set to SP, only
  // sp.exe is listed and mg.exe never appears.
  Publica(mods);
  Local(mods[0]);
  Local({"difere.exe", "2.0.0.0"});  // newer locally: any difference counts
  // Dated 2020, the local copy is older than the published date and is ticked, while recente.txt,
  // written now, is not.
  Local({"antigo.txt", "", "velho"}, 2020);
  Local({"recente.txt", "", "velho"});
  Local({"kova9.chm", "", "velha"}, 2020);  // present help file: never ticked
  Local({"semdata.txt", "", "velho"});      // a row without DATA holds the zero date
  e.configuracao.estado = "SP";

  // The queued "No" answers the download question, so nothing is fetched after the list is built.
  ui.respostas = {platform::Resposta::Nao};
  EXPECT_TRUE(at->VerificaAtualizacoes(false));
  std::vector<std::string> listados;
  for (const auto& l : e.lista.Linhas()) listados.push_back(l.caption + (l.marcado ? "*" : ""));
  std::sort(listados.begin(), listados.end());
  EXPECT_EQ(listados,
            (std::vector<std::string>{"antigo.txt*", "ausente.exe*", "ausente.txt*", "difere.exe*", "igual.exe",
                                      "kova8_2007.chm*", "kova9.chm", "recente.txt", "semdata.txt", "sp.exe*"}));
  for (const auto& l : e.lista.Linhas())
    if (l.caption == "semdata.txt") {
      // A row without a published date shows the zero date, 30/12/1899 00:00, in its date column.
      EXPECT_EQ(l.subitens[1], "30/12/1899 00:00");
    }
  ASSERT_EQ(ui.caixas.size(), 1u);
  EXPECT_EQ(ui.caixas[0].texto,
            "Existem 6 Arquivos Disponíveis para Atualização\r\rDeseja Efetuar Download dos Arquivos Agora?");
  // The question offers Yes and No with No as the default button.
  EXPECT_EQ(ui.caixas[0].botoes, platform::Botoes::SimNao);
  EXPECT_EQ(ui.caixas[0].padrao, platform::Resposta::Nao);
  // "No": nothing is fetched.
  EXPECT_EQ(Le("difere.exe"), BytesDoModulo({"difere.exe", "2.0.0.0"}));
  EXPECT_FALSE(Existe("ausente.exe"));
  // The check writes the configured state to downloadftp.ini under section LOCAL, key ESTADO.
  EXPECT_EQ(platform::IniFile(inst / "downloadftp.ini").ReadString("LOCAL", "ESTADO"), "SP");
}

// The maker's clock is not this one: a copy with the published hash is current
// whatever the dates (the file itself, or the archive kept beside it).
TEST_F(Cenario, DatasDeOutroFusoComOMesmoResumo) {
  // All three rows carry the same publication time; the local copies are dated 2020, before it, so
  // a date-only rule would tick all three.
  const std::vector<ModuloPublicado> mods = {{"leiame.txt", "", "texto", {2024, 1, 31, 17, 45}},
                                             {"pt_br.aff", "", "afixos", {2024, 1, 31, 17, 45}},
                                             {"outro.txt", "", "novo", {2024, 1, 31, 17, 45}}};
  Publica(mods);
  Local(mods[0], 2020);  // dated before the publication
  Local(mods[1], 2020);
  Local({"outro.txt", "", "antigo"}, 2020);
  // The published archive of pt_br.aff is copied beside the installed file, matching the archive
  // case named in the comment above.
  fs::copy_file(publicada / "pt_br.aff.zip", inst / "pt_br.aff.zip");
  ui.respostas = {platform::Resposta::Nao};
  EXPECT_TRUE(at->VerificaAtualizacoes(false));
  // leiame.txt and pt_br.aff match the published hash and stay unticked despite older dates, while
  // outro.txt differs in content and is ticked.
  EXPECT_FALSE(Marcado("leiame.txt"));
  EXPECT_FALSE(Marcado("pt_br.aff"));
  EXPECT_TRUE(Marcado("outro.txt"));
}

// Three catalog names try to reach outside the install folder, through a parent step, a backslash
// subfolder and a drive prefix; each is dropped with its own warning.
TEST_F(Cenario, NomeHostilNoCatalogoEIgnorado) {
  ModuloPublicado bom{"bom.exe", "1.0.0.1"};
  Publica({bom, {"../fora.exe", "1.0.0.1"}, {"sub\\x.exe", "1.0.0.1"}, {"c:x.exe", "1.0.0.1"}});
  EXPECT_TRUE(at->VerificaAtualizacoes(true));
  // Only bom.exe is listed; the three hostile rows are skipped rather than failing the whole
  // check.
  EXPECT_EQ(e.lista.Quantidade(), 1u);
  // Each hostile name leaves exactly one history line starting with kNomeInvalido, three in all.
  EXPECT_EQ(std::count_if(ui.historico.begin(), ui.historico.end(),
                          [](const std::string& l) { return l.rfind(install::kNomeInvalido, 0) == 0; }),
            3);
  // The scheduled run installs bom.exe without asking, so its local version now matches the
  // catalog.
  EXPECT_EQ(VersaoLocal("bom.exe"), "1.0.0.1");
  // Neither the target file nor an archive of it appears in the folder above the install folder.
  EXPECT_FALSE(fs::exists(inst.caminho().parent_path() / "fora.exe"));
  EXPECT_FALSE(fs::exists(inst.caminho().parent_path() / "fora.zip"));
}

}  // namespace
}  // namespace kova::testes
