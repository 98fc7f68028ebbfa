// Storing 500 MB of catalog files (a few large, many small) into the update
// store, against writing the same bytes as blobs with the bare client API in
// the same run (goal: the store at least 0.85 of the bare speed), and the
// peak resident memory of the store phase.
#include <ibase.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_ui.h"
#include "pe/gera_pe.h"
#include "platform/ambiente.h"
#include "store/base_dados.h"
#include "store_firebird.h"
#include "temp_dir.h"

namespace {

using namespace kova;

struct Arquivo {
  std::string nome;
  std::size_t tamanho;
};

std::vector<Arquivo> Conjunto() {
  std::vector<Arquivo> v;
  for (int i = 0; i < 4; ++i) v.push_back({"grande" + std::to_string(i) + ".exe", 100u << 20});
  for (int i = 0; i < 400; ++i) v.push_back({"pequeno" + std::to_string(i) + ".exe", 256u << 10});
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

store::ContextoTdm Contexto(const std::string& pastaTB, platform::PortaUI& ui, const platform::Ambiente& amb) {
  store::ContextoTdm c;
  c.caminhoTB = [pastaTB] { return pastaTB; };
  c.pastaPrograma = pastaTB;
  c.ambiente = &amb;
  c.ui = &ui;
  c.banco.ServidorLocal = "";
  return c;
}

double Store(const std::string& pastaTB, const std::string& suite, const std::vector<Arquivo>& arquivos) {
  testes::FakeUI ui;
  platform::AmbienteFixo amb;
  store::Tdm dm(Contexto(pastaTB, ui, amb));
  dm.conexaoTabEXE();
  if (!dm.conexaoOK()) std::abort();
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

void Verifica(const ISC_STATUS* st) {
  if (st[0] == 1 && st[1] != 0) {
    isc_print_status(st);
    std::abort();
  }
}

// The same bytes, one transaction per file, with the client library alone.
double Bare(const std::string& banco, const std::string& suite, const std::vector<Arquivo>& arquivos) {
  ISC_STATUS st[20];
  isc_db_handle db = 0;
  const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 6, 'S', 'Y', 'S', 'D', 'B', 'A'};
  isc_attach_database(st, 0, banco.c_str(), &db, sizeof dpb, dpb);
  Verifica(st);
  std::vector<char> buf(1 << 20);
  int codigo = 0;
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

}  // namespace

int main() {
  testes::PreparaFirebirdEmbutido();
  testes::PastaTemp pasta;
  const std::string suite = pasta.comBarra() + "kova/";
  std::filesystem::create_directories(suite);
  const auto arquivos = Conjunto();
  Gera(suite, arquivos);
  std::size_t total = 0;
  for (const Arquivo& a : arquivos) total += a.tamanho;

  double melhorStore = 1e300, melhorBare = 1e300;
  long rss = 0;
  for (int rodada = 0; rodada < 2; ++rodada) {
    const std::string tbStore = pasta.comBarra() + "store" + std::to_string(rodada) + "/";
    const std::string tbBare = pasta.comBarra() + "bare" + std::to_string(rodada) + "/";
    std::filesystem::create_directories(tbStore);
    std::filesystem::create_directories(tbBare);
    melhorStore = std::min(melhorStore, Store(tbStore, suite, arquivos));
    if (rodada == 0) rss = PicoRssKb();
    {
      // The bare peer writes into a store made the same way (same schema and page size).
      testes::FakeUI ui;
      platform::AmbienteFixo amb;
      store::Tdm dm(Contexto(tbBare, ui, amb));
      dm.conexaoTabEXE();
    }
    melhorBare = std::min(melhorBare, Bare(tbBare + "TABEXE.FDB", suite, arquivos));
    std::filesystem::remove_all(tbStore);
    std::filesystem::remove_all(tbBare);
  }
  const double mb = static_cast<double>(total) / (1 << 20);
  std::printf("store_bench: %zu arquivos, %.0f MB\n", arquivos.size(), mb);
  std::printf("  salvaNoBancoEXE: %.2f s (%.1f MB/s)\n", melhorStore, mb / melhorStore);
  std::printf("  API do cliente:  %.2f s (%.1f MB/s)\n", melhorBare, mb / melhorBare);
  std::printf("  razão (velocidade do store / API): %.2f (meta >= 0,85)\n", melhorBare / melhorStore);
  std::printf("  pico de memória residente na fase do store: %.1f MB\n", static_cast<double>(rss) / 1024);
  return 0;
}
