// Storing 500 MB of catalog files (a few large, many small) into the update
// store, against writing the same bytes as blobs with the bare client API in
// the same run (goal: the store at least 0.9 of the bare speed), with the
// embedded engine and over TCP to the test server (KOVA_FB_*; skipped without
// it), and the peak resident memory of the embedded store phase.
// KOVA_BENCH_PORCENTO takes that share of the full set (100; 1 in the quick mode).
#include <ibase.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "fake_ui.h"
#include "medidas.h"
#include "pe/gera_pe.h"
#include "platform/ambiente.h"
#include "store/base_dados.h"
#include "store/firebird.h"
#include "store_firebird.h"
#include "temp_dir.h"

namespace {

using namespace kova;

struct Arquivo {
  std::string nome;
  std::size_t tamanho;
};

// `porcento` of the full set: the large files shrink, the small ones get fewer.
std::vector<Arquivo> Conjunto(int porcento) {
  std::vector<Arquivo> v;
  for (int i = 0; i < 4; ++i)
    v.push_back(
        {"grande" + std::to_string(i) + ".exe", (std::size_t{100} << 20) * static_cast<std::size_t>(porcento) / 100});
  for (int i = 0; i < 4 * porcento; ++i) v.push_back({"pequeno" + std::to_string(i) + ".exe", 256u << 10});
  return v;
}

void Gera(const std::string& pasta, const std::vector<Arquivo>& arquivos) {
  for (const Arquivo& a : arquivos)
    ferramentas::GravaPE(pasta + a.nome, ferramentas::VersaoDeTexto("8.0.26.1"), false, a.tamanho);
}

double Segundos(std::chrono::steady_clock::time_point ini) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - ini).count();
}

long PicoRssKb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return r.ru_maxrss;
}

// Where both stores go: a local folder for the embedded engine, or the test
// server's folder reached over TCP; both sides log in with the same account.
struct Destino {
  std::string nome;
  std::string pasta;    // base folder, local path
  std::string prefixo;  // "" (embedded) or "host/port:"
  store::ConfigBanco banco;
};

// A new folder below `base`, owned like it (the server creates files there).
std::string NovaPasta(const std::string& base, const std::string& nome) {
  const std::string p = base + "/" + nome + "/";
  std::filesystem::create_directories(p);
  struct stat st {};
  if (stat(base.c_str(), &st) != 0 || chown(p.c_str(), st.st_uid, st.st_gid) != 0) std::abort();
  return p;
}

store::ContextoTdm Contexto(const Destino& d, const std::string& pastaTB, platform::PortaUI& ui,
                            const platform::Ambiente& amb) {
  store::ContextoTdm c;
  c.caminhoTB = [tb = d.prefixo + pastaTB] { return tb; };
  c.pastaPrograma = pastaTB;
  c.ambiente = &amb;
  c.ui = &ui;
  c.banco = d.banco;
  return c;
}

double Store(const Destino& d, const std::string& pastaTB, const std::string& suite,
             const std::vector<Arquivo>& arquivos) {
  testes::FakeUI ui;
  platform::AmbienteFixo amb;
  store::Tdm dm(Contexto(d, pastaTB, ui, amb));
  dm.conexaoTabEXE();
  if (!dm.conexaoOK()) std::abort();
  ::sync();  // the earlier phases' writes reach the disk outside this one's time
  const auto ini = std::chrono::steady_clock::now();
  for (const Arquivo& a : arquivos) {
    catalog::RegistroCatalogo r;
    r.ARQUIVO = a.nome;
    r.VERSAO = 1;
    r.DATA = {2024, 1, 31};
    dm.salvaNoBancoEXE(suite + a.nome, a.nome, r);
  }
  const double s = Segundos(ini);
  if (!ui.caixas.empty()) std::fprintf(stderr, "caixa: %s\n", ui.caixas.front().texto.c_str());
  return s;
}

// An empty store made the way the updater makes it (same schema and page size).
void CriaVazio(const Destino& d, const std::string& pastaTB) {
  testes::FakeUI ui;
  platform::AmbienteFixo amb;
  store::Tdm dm(Contexto(d, pastaTB, ui, amb));
  dm.conexaoTabEXE();
  if (!dm.conexaoOK()) std::abort();
}

void Verifica(const ISC_STATUS* st) {
  if (st[0] == 1 && st[1] != 0) {
    isc_print_status(st);
    std::abort();
  }
}

// The same bytes, one transaction per file, with the client library alone.
double Bare(const std::string& banco, const store::ConfigBanco& login, const std::string& suite,
            const std::vector<Arquivo>& arquivos) {
  ISC_STATUS st[20];
  isc_db_handle db = 0;
  std::string dpb(1, static_cast<char>(isc_dpb_version1));
  auto parametro = [&dpb](char tag, const std::string& v) {
    dpb += tag;
    dpb += static_cast<char>(v.size());
    dpb += v;
  };
  parametro(isc_dpb_user_name, login.Usuario);
  parametro(isc_dpb_password, login.Senha);
  isc_attach_database(st, 0, banco.c_str(), &db, static_cast<short>(dpb.size()), dpb.data());
  Verifica(st);
  std::vector<char> buf(1 << 20);
  int codigo = 0;
  ::sync();  // the earlier phases' writes reach the disk outside this one's time
  const auto ini = std::chrono::steady_clock::now();
  for (const Arquivo& a : arquivos) {
    isc_tr_handle tr = 0;
    isc_start_transaction(st, &tr, 1, &db, 0, nullptr);
    Verifica(st);
    isc_blob_handle b = 0;
    ISC_QUAD id{};
    isc_create_blob2(st, &db, &tr, &b, &id, 0, nullptr);
    Verifica(st);
    std::ifstream f(suite + a.nome, std::ios::binary);
    while (f.read(buf.data(), static_cast<std::streamsize>(buf.size())) || f.gcount() > 0) {
      for (std::streamsize off = 0; off < f.gcount(); off += 65535) {
        const auto n = static_cast<unsigned short>(std::min<std::streamsize>(65535, f.gcount() - off));
        isc_put_segment(st, &b, n, buf.data() + off);
        Verifica(st);
      }
    }
    isc_close_blob(st, &b);
    Verifica(st);
    XSQLDA* da = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(3)));
    da->version = SQLDA_VERSION1;
    da->sqln = da->sqld = 3;
    ++codigo;
    short nulo = 0;
    struct {
      short n;
      char t[50];
    } nome{};
    nome.n = static_cast<short>(a.nome.size());
    a.nome.copy(nome.t, sizeof nome.t);
    auto var = [da, &nulo](int i, short tipo, short tam, void* dados) {
      XSQLVAR& v = da->sqlvar[i];
      v.sqltype = static_cast<short>(tipo + 1);
      v.sqllen = tam;
      v.sqldata = static_cast<char*>(dados);
      v.sqlind = &nulo;
    };
    var(0, SQL_LONG, 4, &codigo);
    var(1, SQL_VARYING, 50, &nome);
    var(2, SQL_BLOB, 8, &id);
    static const char sql[] = "INSERT INTO ATUALIZACAO (CODIGO, ARQUIVO, ARQUIVOSALVO) VALUES (?, ?, ?)";
    isc_dsql_execute_immediate(st, &db, &tr, 0, sql, 3, da);
    std::free(da);
    Verifica(st);
    isc_commit_transaction(st, &tr);
    Verifica(st);
  }
  const double s = Segundos(ini);
  isc_detach_database(st, &db);
  return s;
}

struct Medida {
  bench::Serie store, bare;
};

// One round of `d`: the store, then the bare peer, each into a new database.
void Rodada(const Destino& d, int rodada, const std::string& suite, const std::vector<Arquivo>& arquivos, Medida& m) {
  const std::string tbStore = NovaPasta(d.pasta, "store" + std::to_string(rodada));
  const std::string tbBare = NovaPasta(d.pasta, "bare" + std::to_string(rodada));
  const double store = Store(d, tbStore, suite, arquivos);
  CriaVazio(d, tbBare);
  const double bare = Bare(d.prefixo + tbBare + "TABEXE.FDB", d.banco, suite, arquivos);
  std::printf("  rodada %d, %s: store %.2f s, API %.2f s\n", rodada + 1, d.nome.c_str(), store, bare);
  std::fflush(stdout);
  m.store.Anota(store);
  m.bare.Anota(bare);
  std::filesystem::remove_all(tbStore);
  std::filesystem::remove_all(tbBare);
}

// Throughputs in MiB/s and their ratio, sample by sample.
void Relata(const char* nome, const Medida& m, double mb) {
  bench::Serie store, bare;
  for (double s : m.store.Valores()) store.Anota(mb / s);
  for (double s : m.bare.Valores()) bare.Anota(mb / s);
  std::printf("  %s:\n", nome);
  bench::ImprimeSerie("  salvaNoBancoEXE", store, "MiB/s");
  bench::ImprimeSerie("  API do cliente", bare, "MiB/s");
  bench::ImprimeSerie("  razão de velocidade store/API (meta >= 0,9)", bench::Razoes(store, bare), "");
}

// The test server's account for this run, added by the store itself and removed at the end.
class ContaDoServidor {
 public:
  explicit ContaDoServidor(const testes::ServidorFirebird& s) : s_(s), nome_(testes::NomeUnico("KB")) {}
  ~ContaDoServidor() {
    try {
      store::fb::Servico(s_.servidor(), s_.usuarioAdmin, s_.senhaAdmin).removeUsuario(nome_);
    } catch (const std::exception&) {
      // never added
    }
  }
  ContaDoServidor(const ContaDoServidor&) = delete;
  ContaDoServidor& operator=(const ContaDoServidor&) = delete;
  const std::string& nome() const { return nome_; }

 private:
  testes::ServidorFirebird s_;
  std::string nome_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto opcoes = bench::LeOpcoes(argc, argv);
  const std::string carga = bench::Carga();
  const int rodadas = opcoes.amostras;
  const char* p = std::getenv("KOVA_BENCH_PORCENTO");
  const int porcento = std::clamp(p ? std::atoi(p) : opcoes.rapido ? 1 : 100, 1, 100);
  testes::PreparaFirebirdEmbutido();
  testes::PastaTemp pasta;
  const std::string suite = pasta.comBarra() + "kova/";
  std::filesystem::create_directories(suite);
  const auto arquivos = Conjunto(porcento);
  Gera(suite, arquivos);
  std::size_t total = 0;
  for (const Arquivo& a : arquivos) total += a.tamanho;

  Destino embutido{"embutido", pasta.caminho().string(), "", {}};
  embutido.banco.ServidorLocal = "";  // the engine in this process, even with a server on this machine
  const auto servidor = testes::ServidorDoAmbiente();
  std::optional<ContaDoServidor> conta;
  std::optional<testes::PastaServidor> pastaServidor;
  std::optional<Destino> remoto;
  if (servidor) {
    conta.emplace(*servidor);
    pastaServidor.emplace(*servidor);
    remoto = Destino{"servidor " + servidor->servidor() + " (TCP)",
                     pastaServidor->caminho().string(),
                     servidor->servidor() + ":",
                     {}};
    remoto->banco.Usuario = conta->nome();
    remoto->banco.Senha = servidor->senhaConta;
    remoto->banco.UsuarioAdministrador = servidor->usuarioAdmin;
    remoto->banco.SenhaAdministrador = servidor->senhaAdmin;
  }

  Medida mEmbutido, mServidor;
  long rss = 0;
  for (int rodada = 0; rodada < rodadas; ++rodada) {
    Rodada(embutido, rodada, suite, arquivos, mEmbutido);
    if (rodada == 0) rss = PicoRssKb();
    if (remoto) Rodada(*remoto, rodada, suite, arquivos, mServidor);
  }
  const double mb = static_cast<double>(total) / (1 << 20);
  std::printf("store_bench: %zu arquivos, %.1f MiB, %d amostras\n", arquivos.size(), mb, rodadas);
  Relata(embutido.nome.c_str(), mEmbutido, mb);
  if (remoto)
    Relata(remoto->nome.c_str(), mServidor, mb);
  else
    std::printf("  servidor: pulado (sem servidor Firebird de teste; KOVA_FB_* vêm de scripts/servers.sh)\n");
  std::printf("  pico de memória residente na fase do store embutido: %.1f MiB\n", static_cast<double>(rss) / 1024);
  bench::ImprimeMaquina(carga);
  return 0;
}
