/*
 * Tests CaminhoPorTipo, which turns a short type code and the KOVA.INI keys into a folder or
 * database path. It is checked on a Windows server, in local mode, on a Linux server and when read
 * from a real KOVA.INI, including the folders the lookups create and the errors for a non-numeric
 * year, a malformed code, an empty key or a folder that cannot be created. It also checks
 * CortaKova8, which cuts a path just after its kova_8 folder. Tests whose paths hold backslashes
 * move the current directory into a temporary folder first.
 */
#include "config/caminho_por_tipo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "errors/erro.h"
#include "temp_dir.h"

using namespace kova::config;
using kova::testes::PastaTemp;
namespace fs = std::filesystem;

namespace {

// One type code and the string CaminhoPorTipo should return for it.
struct Caso {
  const char* tipo;
  std::string esperado;
};

// Backslash paths create oddly named folders on Linux: keep them inside a temporary folder.
class NaPasta {
 public:
  // Saves the current directory and switches to p. The destructor switches back, so stray folders
  // named with backslashes stay inside the temporary folder even if an assertion returns early.
  explicit NaPasta(const fs::path& p) : antes_(fs::current_path()) { fs::current_path(p); }
  ~NaPasta() { fs::current_path(antes_); }

 private:
  fs::path antes_;
};

void Confere(const ChavesKova& k, char sep, const std::vector<Caso>& casos) {
  // The code is streamed on failure so that a mismatch in a long table names its case.
  for (const auto& c : casos) EXPECT_EQ(CaminhoPorTipo(c.tipo, k, sep), c.esperado) << c.tipo;
}

// Keys of a Windows server installation with the year 2024, shared by the first test and the error
// test.
ChavesKova ServidorWindows() {
  ChavesKova k;
  k.Ano = "2024";
  k.Servidor = "srv";
  k.ServidorFOTOS = "srvf";
  k.SO_Servidor = "WINDOWS";
  k.Caminho_Base_Dados = "C:\\kova_8\\DADOS\\";
  k.Caminho_Base_Fotos = "D:\\FOTOS\\";
  k.Diretorio_Servidor = "\\\\SRV\\KOVA_8\\DADOS\\";
  return k;
}

}  // namespace

TEST(CaminhoPorTipo, ServidorComBarraInvertida) {
  PastaTemp t;
  NaPasta aqui(t.caminho());
  ChavesKova k = ServidorWindows();
  // the defaults LeChavesKova applies
  k.Caminho_Base_Dados_ESQUEMA = CortaKova8(k.Caminho_Base_Dados, '\\');
  k.ServidorESQUEMA = k.Servidor;
  k.Diretorio_Servidor_ESQUEMA = k.Diretorio_Servidor_FOTOS = k.Diretorio_Servidor;
  // ds is the server share, b the database server and path prefix, and cb the local base path.
  const std::string ds = "\\\\SRV\\KOVA_8\\DADOS\\", b = "srv:C:\\kova_8\\DADOS\\ARQ", cb = "C:\\kova_8\\DADOS\\";
  // The digit after A or S counts years back or forward from Ano, defaulting to one: BA3 is 2024 -
  // 3 = 2021, BS3 is 2027 and DA2 is 2022. Trailing letters as in B5AXY still give 2019,
  // lower-case codes match, and unknown or empty codes give "".
  Confere(k, '\\',
          {{"D", ds + "ARQ2024\\"},
           {"DF", ds + "FOTOS\\"},
           {"B", b + "2024\\"},
           {"BF", "srvf:D:\\FOTOS\\FOTOS\\KOVAFOTOS.FDB"},
           {"DA", ds + "ARQ2023\\"},
           {"DA2", ds + "ARQ2022\\"},
           {"DS", ds + "ARQ2025\\"},
           {"DS2", ds + "ARQ2026\\"},
           {"BA", b + "2023\\"},
           {"BA3", b + "2021\\"},
           {"BP", b + "2025\\"},
           {"BP2", b + "2026\\"},
           {"BS", b + "2025\\"},
           {"BS3", b + "2027\\"},
           {"B2A", b + "2022\\"},
           {"B3A", b + "2021\\"},
           {"B4A", b + "2020\\"},
           {"B5A", b + "2019\\"},
           {"B5AXY", b + "2019\\"},
           {"TD", "\\\\SRV\\KOVA_8\\ESQUEMA\\"},
           {"td", "\\\\SRV\\KOVA_8\\ESQUEMA\\"},
           {"TB", "srv:C:\\KOVA_8\\ESQUEMA\\"},
           {"BK", cb + "ARQ2024\\"},
           {"BKF", "D:\\FOTOS\\FOTOS\\KOVAFOTOS.FDB"},
           {"BKA", cb + "ARQ2023\\"},
           {"BKT", cb + "ARQ2024\\TEMP\\"},
           {"BKAD", ds + "ARQ2024\\BCK\\"},
           {"BKAB", cb + "ARQ2024\\BCK\\"},
           {"AP", ds},
           {"TPD", ds + "ARQ2024\\TEMP\\"},
           {"TPB", cb + "ARQ2024\\TEMP\\"},
           {"DE", ds + "ARQ2024\\EXPORTA\\"},
           {"DI", ds + "ARQ2024\\IMPORTA\\"},
           {"RTM", ds + "RTM\\"},
           {"EXE", "\\\\SRV\\KOVA_8\\"},
           {"exe", "\\\\SRV\\KOVA_8\\"},
           {"XYZ", ""},
           {"", ""}});
  // When Caminho_Base_Fotos already names a .fdb file, it is used as it stands, trailing space
  // included, instead of having FOTOS\KOVAFOTOS.FDB appended.
  k.Caminho_Base_Fotos = "D:\\FOTOS\\KOVAFOTOS.fdb ";
  Confere(k, '\\', {{"BF", "srvf:D:\\FOTOS\\KOVAFOTOS.fdb "}, {"BKF", "D:\\FOTOS\\KOVAFOTOS.fdb "}});
}

TEST(CaminhoPorTipo, LocalComBarraInvertida) {
  PastaTemp t;
  NaPasta aqui(t.caminho());
  // Local mode: with no Servidor, every path is built from Caminho_Base_Dados alone.
  ChavesKova k;
  k.Ano = "2024";
  k.SO_Servidor = "WINDOWS";
  k.Caminho_Base_Dados = "C:\\Kova_8\\DADOS\\";
  const std::string a = "C:\\Kova_8\\DADOS\\ARQ", esquema = "C:\\KOVA_8\\ESQUEMA\\";
  std::vector<Caso> casos = {{"B", a + "2024\\"},           {"D", a + "2024\\"},
                             {"BK", a + "2024\\"},          {"BA", a + "2023\\"},
                             {"DA3", a + "2021\\"},         {"B2A", a + "2022\\"},
                             {"B3A", a + "2021\\"},         {"B4A", a + "2020\\"},
                             {"AP", "C:\\Kova_8\\DADOS\\"}, {"BKAD", a + "2024\\BCK\\"},
                             {"BKAB", a + "2024\\BCK\\"},   {"TPB", a + "2024\\TEMP\\"},
                             {"TPD", a + "2024\\TEMP\\"},   {"DE", a + "2024\\EXPORTA\\"},
                             {"DI", a + "2024\\IMPORTA\\"}, {"RTM", "C:\\Kova_8\\DADOS\\RTM\\"},
                             {"EXE", "C:\\KOVA_8\\"}};
  // In local mode, every code outside the list above, even the unknown XYZ, gives the ESQUEMA
  // folder beside the installation.
  for (const char* outro : {"TD", "TB", "DF", "BF", "BKF", "BKA", "BKT", "B5A", "DS", "BP", "BS", "XYZ"})
    casos.push_back({outro, esquema});
  Confere(k, '\\', casos);
  // With SO_Servidor set to LINUX, the separators added after the year and in ESQUEMA become "/",
  // while the key's own backslashes are kept.
  k.SO_Servidor = "LINUX";
  Confere(k, '\\', {{"B", "C:\\Kova_8\\DADOS\\ARQ2024/"}, {"TD", "C:\\KOVA_8/ESQUEMA/"}});
}

// The examples with "/" as the local separator, folders really created.
TEST(CaminhoPorTipo, ServidorLinuxCriaPastas) {
  PastaTemp t;
  const std::string raiz = t.comBarra();
  ChavesKova k;
  k.Ano = "2024";
  k.Servidor = "srv";
  k.SO_Servidor = "LINUX";
  k.Caminho_Base_Dados = "/dados/";
  // The share lies under the temporary root, so the folders the lookups create can be checked
  // afterwards.
  k.Diretorio_Servidor = raiz + "srv/kova_8/dados/";
  k.Diretorio_Servidor_ESQUEMA = k.Diretorio_Servidor_FOTOS = k.Diretorio_Servidor;
  k.ServidorESQUEMA = "srv";
  k.Caminho_Base_Dados_ESQUEMA = "/dados/";
  const std::string ds = raiz + "srv/kova_8/dados/";
  Confere(k, '/',
          {{"B", "srv:/dados/ARQ2024/"},
           {"BA2", "srv:/dados/ARQ2022/"},
           {"TB", "srv:/dados/ESQUEMA/"},
           {"EXE", raiz + "srv/kova_8/"},  // the folder's own spelling: Linux names have case
           {"TD", raiz + "srv/kova_8/ESQUEMA/"},
           {"BKAB", "/dados/ARQ2024/BCK/"},
           {"TPB", "/dados/ARQ2024/TEMP/"}});
  // These folders appear as a side effect of the TD, BKAB and TPB lookups; BKAB and TPB create BCK
  // and TEMP on the share even though they return the database server's path.
  for (const char* criada : {"srv/kova_8/ESQUEMA", "srv/kova_8/dados/ARQ2024/BCK", "srv/kova_8/dados/ARQ2024/TEMP"})
    EXPECT_TRUE(fs::is_directory(t / criada)) << criada;
  // DE, DI and RTM return folders that exist after the call.
  for (const char* tipo : {"DE", "DI", "RTM"}) EXPECT_TRUE(fs::is_directory(CaminhoPorTipo(tipo, k, '/'))) << tipo;
}

TEST(CaminhoPorTipo, Erros) {
  PastaTemp t;
  ChavesKova k = ServidorWindows();
  // A non-numeric year is pasted in as it is by codes that need no arithmetic, while BA must
  // subtract and throws ErroConversao.
  k.Ano = "20x4";
  EXPECT_EQ(CaminhoPorTipo("B", k, '\\'), "srv:C:\\kova_8\\DADOS\\ARQ20x4\\");  // no arithmetic, no error
  EXPECT_THROW(CaminhoPorTipo("BA", k, '\\'), kova::errors::ErroConversao);
  k.Ano = "2024";
  // DAX is refused with ErroConversao, unlike the trailing letters of B5AXY; BA- with an empty
  // Servidor is refused the same way.
  EXPECT_THROW(CaminhoPorTipo("DAX", k, '\\'), kova::errors::ErroConversao);
  k.Servidor.clear();
  EXPECT_THROW(CaminhoPorTipo("BA-", k, '\\'), kova::errors::ErroConversao);

  t.escreve("arquivo", "x");
  k = ChavesKova{};
  k.Ano = "2024";
  k.Servidor = "srv";
  // The share points below a regular file, so creating ARQ2024/TEMP fails, and the message must
  // name the full folder it tried to create.
  k.Diretorio_Servidor = t.comBarra() + "arquivo/";
  k.Diretorio_Servidor_ESQUEMA = k.Diretorio_Servidor;
  try {
    CaminhoPorTipo("TPB", k, '/');
    FAIL() << "sem erro";
  } catch (const kova::errors::Erro& e) {
    EXPECT_STREQ(e.what(), ("Não é possível criar o diretório: " + t.comBarra() + "arquivo/ARQ2024/TEMP/").c_str());
  }
}

// The updater's folders are never built on an empty key (the root or the
// current folder): server mode without Diretorio_Servidor, local mode without
// Caminho_Base_Dados.
TEST(CaminhoPorTipo, PastaDoSistemaSemChaveEhErroDeConfiguracao) {
  PastaTemp t;
  NaPasta aqui(t.caminho());
  // Server mode without Diretorio_Servidor, and a default ChavesKova as local mode without
  // Caminho_Base_Dados. For TD and EXE, each error must name its own empty key.
  ChavesKova servidor;
  servidor.Servidor = "srv";
  servidor.Caminho_Base_Dados = "/dados/";
  for (const auto& [k, chave] :
       {std::pair{servidor, "Diretorio_Servidor"}, std::pair{ChavesKova{}, "Caminho_Base_Dados"}})
    for (const char* tipo : {"TD", "EXE"}) {
      SCOPED_TRACE(std::string(chave) + " " + tipo);
      try {
        CaminhoPorTipo(tipo, k, '/');
        ADD_FAILURE() << "sem erro";
      } catch (const kova::errors::Erro& e) {
        EXPECT_NE(
            std::string(e.what()).find(std::string("a chave ") + chave + " da seção [KOVA] do KOVA.INI está vazia"),
            std::string::npos)
            << e.what();
      }
    }
  // Neither failed lookup may leave a folder in the current directory.
  EXPECT_TRUE(fs::is_empty(t.caminho()));
}

TEST(CaminhoPorTipo, LidoDoKovaIni) {
  PastaTemp t;
  // The file name Kova.Ini differs in case from the one looked up. Diretorio_Servidor_ESQUEMA
  // holds only spaces and counts as unset, so TD is derived from Diretorio_Servidor, and TB is
  // derived by cutting Caminho_Base_Dados.
  t.escreve("programa/Kova.Ini",
            "[KOVA]\r\nServidor=srv\r\nSO_Servidor=LINUX\r\nAno=2024\r\nCaminho_Base_Dados=/bases/Kova_8/dados/\r\n"
            "Diretorio_Servidor=" +
                t.comBarra() + "share/KOVA_8/DADOS/\r\nDiretorio_Servidor_ESQUEMA=  \r\n");
  kova::platform::AmbienteFixo amb;
  Local local{t.comBarra() + "programa/", &amb, '/', "renovador", nullptr};
  EXPECT_EQ(CaminhoPorTipo("TB", local), "srv:/bases/Kova_8/ESQUEMA/");
  EXPECT_EQ(CaminhoPorTipo("TD", local), t.comBarra() + "share/KOVA_8/ESQUEMA/");
  EXPECT_TRUE(fs::is_directory(t / "share/KOVA_8/ESQUEMA"));

  // A missing KOVA.INI reads as an empty one: local mode with empty values,
  // where the table-definition folder cannot be determined.
  Local vazio{t.comBarra() + "outro/", &amb, '/', "renovador", nullptr};
  EXPECT_THROW(CaminhoPorTipo("TD", vazio), kova::errors::Erro);
  // With every key empty, B is just "ARQ" plus an empty year plus the separator.
  EXPECT_EQ(CaminhoPorTipo("B", vazio), "ARQ/");
}

TEST(CaminhoPorTipo, CortaKova8) {
  // With "\" the kept prefix is upper-cased, with "/" its case is kept, and a path with no kova_8
  // folder comes back unchanged.
  EXPECT_EQ(CortaKova8("\\\\SRV\\kova_8\\DADOS\\", '\\'), "\\\\SRV\\KOVA_8");
  EXPECT_EQ(CortaKova8("/srv/kova_8/dados/", '/'), "/srv/kova_8");
  EXPECT_EQ(CortaKova8("/srv/dados/", '/'), "/srv/dados/");
  // A folder whose name only contains it never counts: the installation's own folder does.
  EXPECT_EQ(CortaKova8("C:\\KOVA_8X\\KOVA_8\\", '\\'), "C:\\KOVA_8X\\KOVA_8");
  EXPECT_EQ(CortaKova8("/srv/KOVA_8_ANTIGO/kova_8/DADOS/", '/'), "/srv/KOVA_8_ANTIGO/kova_8");
  EXPECT_EQ(CortaKova8("/srv/KOVA_8_ANTIGO/dados/", '/'), "/srv/KOVA_8_ANTIGO/dados/");
  // With no separator before KOVA_8, no folder name equals it, so nothing is cut.
  EXPECT_EQ(CortaKova8("srv:KOVA_8", '/'), "srv:KOVA_8");
}
