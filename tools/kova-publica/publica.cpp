/*
 * Turns a folder of files into a download server's published tree. ExecutaPublica either prints
 * help, creates a key pair, or parses options and calls Publica. Publica lists the folder, checks
 * names, the user, descriptions, key and validity, and builds one catalog row per file before
 * writing anything. It then publishes each file as a zip under its remote name, loose as well for
 * a few support files, and stores in each row the SHA-256 of the copy the updater downloads. Last
 * come versao.xml, an optional versao.sig, and versao.zip holding them. Failures raised as
 * errors::Erro reach ExecutaPublica, which prints them and returns 1.
 */
#include "publica.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "catalog/compacta.h"
#include "catalog/nome_remoto.h"
#include "catalog/pacote_dados.h"
#include "catalog/versao_local.h"
#include "errors/erro.h"
#include "integrity/assinatura.h"
#include "integrity/catalogo_assinado.h"
#include "integrity/resumo.h"
#include "platform/arquivos.h"
#include "platform/codificacao.h"
#include "platform/versao_pe.h"
#include "versao.h"

namespace kova::publica {

namespace fs = std::filesystem;
using catalog::RegistroCatalogo;

namespace {

// Published unpacked too: the updater fetches them by their own names.
const std::set<std::string> kTambemSoltos = {"7z.dll", "7za.dll", "turbo_baixador.exe"};
// The catalog's own files. They are refused as source names and reserved as published names, so no
// file's archive can overwrite them.
const std::set<std::string> kReservados = {"versao.xml", "versao.zip", "versao.xml_old", "versao.sig"};

// One entry of the descriptions file. estado is "XX" when the third field is missing or empty.
struct Descricao {
  std::string descricao;
  std::string estado;
};

// Splits on ';' and trims each field. getline yields no trailing empty field, so "a;b;" gives two
// fields while "a;;" gives "a" and "".
std::vector<std::string> Campos(const std::string& linha) {
  std::vector<std::string> v;
  std::stringstream s(linha);
  for (std::string c; std::getline(s, c, ';');) v.push_back(platform::Trim(c));
  return v;
}

// Exactly two ASCII capitals, such as the default "XX"; lowercase "sp" fails.
bool EstadoValido(const std::string& e) {
  return e.size() == 2 && std::all_of(e.begin(), e.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Characters of a text once written in the suite's Windows-1252 columns.
std::size_t Largura(const std::string& utf8) { return platform::Utf8ParaWin1252(utf8).size(); }

// "nome;descrição;estado" per line; blank lines and lines starting with "#" are skipped.
std::map<std::string, Descricao> LeDescricoes(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) throw errors::Erro("Não foi possível ler o arquivo de descrições \"" + arquivo.string() + "\".");
  std::map<std::string, Descricao> m;
  int numero = 0;
  for (std::string linha; std::getline(f, linha);) {
    ++numero;
    // The line number counts every physical line, including skipped ones, so error messages point
    // at the right line.
    linha = platform::Trim(platform::ParaUtf8(linha));
    if (linha.empty() || linha[0] == '#') continue;
    auto c = Campos(linha);
    const std::string onde = "\"" + arquivo.string() + "\", linha " + std::to_string(numero);
    if (c.size() < 2 || c.size() > 3 || c[0].empty()) {
      throw errors::Erro("Linha inválida em " + onde + ": use nome;descrição;estado.");
    }
    // "a.exe;Programa" gets estado "XX", and so does "a.exe;Programa;".
    Descricao d{c[1], c.size() == 3 && !c[2].empty() ? c[2] : "XX"};
    if (!EstadoValido(d.estado)) throw errors::Erro("Estado \"" + d.estado + "\" inválido em " + onde + ".");
    // The limit is checked on the converted Windows-1252 text, not on the UTF-8 byte count.
    if (Largura(d.descricao) > 80) throw errors::Erro("Descrição com mais de 80 caracteres em " + onde + ".");
    // Keyed in lowercase to match the lowercased ARQUIVO that Linha looks up. A later line for the
    // same name replaces the earlier one.
    m[platform::Minusculas(c[0])] = d;
  }
  return m;
}

bool NomeValido(const std::string& nome) {
  // Callers pass lowercased names, so uppercase never reaches this check. Spaces, accents and a
  // leading dot are rejected.
  if (nome.empty() || nome.size() > 60 || nome[0] == '.') return false;
  return std::all_of(nome.begin(), nome.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

// The regular files of the folder, by name.
std::vector<fs::path> ArquivosDaPasta(const fs::path& origem) {
  std::error_code ec;
  // is_directory returns false on error as well, so an unreadable path is reported as missing.
  if (!fs::is_directory(origem, ec)) throw errors::Erro("A pasta de arquivos \"" + origem.string() + "\" não existe.");
  std::vector<fs::path> v;
  for (const auto& e : fs::directory_iterator(origem, ec)) {
    // Only regular files become rows; subfolders are skipped.
    if (e.is_regular_file()) v.push_back(e.path());
  }
  if (ec) throw errors::Erro("Não foi possível ler a pasta \"" + origem.string() + "\".");
  // Sorted so output is repeatable. Publica pairs arquivos[i] with linhas[i], so this order is
  // kept throughout.
  std::sort(v.begin(), v.end());
  // A folder holding only subfolders counts as empty too.
  if (v.empty()) throw errors::Erro("A pasta de arquivos \"" + origem.string() + "\" está vazia.");
  return v;
}

// Names checked together: a catalog name, its archive and the loose copies must
// not land on the same published file.
void VerificaNomes(const std::vector<fs::path>& arquivos) {
  std::map<std::string, std::string> publicados;  // published name -> catalog name
  auto reserva = [&](const std::string& publicado, const std::string& nome) {
    auto [it, novo] = publicados.emplace(publicado, nome);
    // The same published name claimed twice for one catalog name passes. This happens when
    // NomeRemoto leaves a name in kTambemSoltos unchanged.
    if (!novo && it->second != nome) {
      throw errors::Erro("Os arquivos \"" + it->second + "\" e \"" + nome + "\" seriam publicados com o mesmo nome \"" +
                         publicado + "\".");
    }
  };
  std::set<std::string> nomes;
  for (const auto& p : arquivos) {
    const std::string original = p.filename().string();
    const std::string nome = platform::Minusculas(original);
    if (!NomeValido(nome) || kReservados.count(nome)) {
      throw errors::Erro("\"" + original +
                         "\" não pode ser um nome do catálogo (até 60 caracteres: letras sem acento, dígitos, \".\", "
                         "\"_\" e \"-\").");
    }
    // Catches names that differ only in case, such as "A.EXE" and "a.exe" on a case-sensitive file
    // system.
    if (!nomes.insert(nome).second) throw errors::Erro("Há dois arquivos com o nome \"" + nome + "\".");
    reserva(catalog::NomeRemoto(nome), nome);
    if (kTambemSoltos.count(nome)) reserva(nome, nome);
  }
  // Reserved names are claimed last, so a file whose remote name is one of them fails here rather
  // than overwriting the catalog.
  for (const auto& r : kReservados) reserva(r, r);
}

// "a.b.c.d", four whole numbers.
bool VersaoValida(const std::string& v) {
  int pontos = 0;
  bool digito = false;
  for (char c : v) {
    if (c == '.') {
      if (!digito) return false;
      ++pontos;
      digito = false;
    } else if (c >= '0' && c <= '9') {
      digito = true;
    } else {
      return false;
    }
  }
  return pontos == 3 && digito;
}

// The version of an updater build: its executable (ELF) has no PE resource but
// carries the version after a marker.
std::optional<std::string> VersaoDoRenovador(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  char magica[4] = {};
  if (!f.read(magica, 4) || std::memcmp(magica,
                                        "\x7f"
                                        "ELF",
                                        4) != 0)
    return std::nullopt;
  // Everything after the four magic bytes is read, so marker offsets are relative to byte 4.
  const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::string marca = kMarcaVersao;
  // Every occurrence of the marker is tried, and those not followed by a valid version are
  // skipped.
  for (auto p = bytes.find(marca); p != std::string::npos; p = bytes.find(marca, p + 1)) {
    // c_str guarantees a terminating NUL, so a marker at the very end yields an empty, invalid
    // text.
    const std::string v(bytes.c_str() + p + marca.size());  // up to the terminating NUL
    if (VersaoValida(v)) return v;
  }
  return std::nullopt;
}

RegistroCatalogo Linha(const fs::path& arquivo, const Opcoes& o, const std::map<std::string, Descricao>& descricoes) {
  RegistroCatalogo r;
  r.ARQUIVO = platform::Minusculas(arquivo.filename().string());
  // The stream is opened only to prove the file is readable; the readers below open it themselves.
  std::ifstream legivel(arquivo, std::ios::binary);
  auto tamanho = platform::TamanhoArquivo(arquivo);
  auto data = platform::DataModificacao(arquivo);
  if (!legivel || !tamanho || !data) throw errors::Erro("Não foi possível ler o arquivo \"" + arquivo.string() + "\".");
  // The PE resource is tried first, then the ELF marker. With neither, VERSAOSTR stays empty and
  // VERSAO keeps the value RegistroCatalogo starts with.
  if (auto v = platform::LeVersaoPE(arquivo)) {
    r.VERSAOSTR = v->texto();
  } else if (auto v = VersaoDoRenovador(arquivo)) {
    r.VERSAOSTR = *v;
  }
  if (!r.VERSAOSTR.empty()) {
    // VERSAO is the number parsed from the digits SoDigitos keeps of VERSAOSTR.
    const std::string digitos = catalog::SoDigitos(r.VERSAOSTR);
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), r.VERSAO);
  }
  r.DATA = {data->ano, data->mes, data->dia};
  r.HORA = {0, 0, 0, data->hora, data->minuto, data->segundo};
  // Size in kilobytes as a fraction: 1536 bytes gives 1.5.
  r.TAMANHO = static_cast<double>(*tamanho) / 1024.0;
  auto d = descricoes.find(r.ARQUIVO);
  // A file with no description entry gets its own lowercase name and estado "XX".
  r.DESCRICAO = d != descricoes.end() ? d->second.descricao : r.ARQUIVO;
  r.ESTADO = d != descricoes.end() ? d->second.estado : "XX";
  r.USUARIO = o.usuario;
  r.DATAHORAUPLOAD = o.upload;
  return r;
}

void CopiaComData(const fs::path& de, const fs::path& para) {
  fs::copy_file(de, para, fs::copy_options::overwrite_existing);
  // The copy keeps the source's modification time, matching the DATA/HORA of its row.
  fs::last_write_time(para, fs::last_write_time(de));
}

// Returns the published file that the updater fetches for the row: the loose
// copy of its own support files, the remote name of every other.
fs::path PublicaArquivo(const fs::path& arquivo, const std::string& nome, const fs::path& destino) {
  const std::string remoto = catalog::NomeRemoto(nome);
  // When NomeRemoto keeps the name, a plain copy is published and hashed.
  if (remoto == nome) {
    CopiaComData(arquivo, destino / nome);
    return destino / nome;
  }
  catalog::CompactaZip(destino / remoto, {{nome, arquivo}});
  // For kTambemSoltos files the loose copy is returned, so SHA256 describes that copy and not the
  // zip.
  if (!kTambemSoltos.count(nome)) return destino / remoto;
  CopiaComData(arquivo, destino / nome);
  return destino / nome;
}

long long Agora() {
  // Seconds since the Unix epoch, the unit for publicacao, serie and validade.
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// "versao.sig" beside "versao.xml": the signed serial, expiry and hash of the catalog.
fs::path AssinaCatalogo(const Opcoes& o, const std::string& chaveSecreta, const fs::path& destino) {
  // A zero publicacao means now. The serial defaults to that same second; 30 days adds 2,592,000
  // seconds to the expiry.
  const long long publicacao = o.publicacao ? o.publicacao : Agora();
  integrity::DadosAssinatura d;
  d.serie = o.serie.value_or(publicacao);
  d.validade = publicacao + static_cast<long long>(o.validadeDias) * 86400;
  // Hashes the versao.xml already written, so Publica must call this after EscrevePacote.
  d.sha256 = integrity::Sha256Arquivo(destino / "versao.xml");
  const fs::path sig = destino / "versao.sig";
  std::ofstream f(sig, std::ios::binary | std::ios::trunc);
  f << integrity::GeraAssinatura(d, chaveSecreta);
  // Closing before the check makes a failed flush show up as an error.
  f.close();
  if (!f) throw errors::Erro("Não foi possível gravar o arquivo \"" + sig.string() + "\".");
  return sig;
}

}  // namespace

std::vector<RegistroCatalogo> Publica(const Opcoes& o) {
  const auto arquivos = ArquivosDaPasta(o.origem);
  VerificaNomes(arquivos);
  if (Largura(o.usuario) > 60) throw errors::Erro("O usuário tem mais de 60 caracteres.");
  const auto descricoes = o.descricoes ? LeDescricoes(*o.descricoes) : std::map<std::string, Descricao>{};
  // The key is read before any output, so a bad key leaves the destination untouched.
  const std::string chaveSecreta = o.chave ? integrity::LeChaveSecreta(*o.chave) : "";
  if (o.validadeDias < 1) throw errors::Erro("A validade deve ser de pelo menos 1 dia.");
  std::vector<RegistroCatalogo> linhas;
  // All rows are built first, so an unreadable file aborts before the destination is created.
  for (const auto& a : arquivos) linhas.push_back(Linha(a, o, descricoes));

  const fs::path destino = o.saida / kPastaPublicada;
  try {
    fs::create_directories(destino);
    for (std::size_t i = 0; i < arquivos.size(); ++i)
      linhas[i].SHA256 = integrity::Sha256Arquivo(PublicaArquivo(arquivos[i], linhas[i].ARQUIVO, destino));
  } catch (const fs::filesystem_error& e) {
    // Filesystem failures while publishing files become errors::Erro so ExecutaPublica can report
    // them.
    throw errors::Erro("Não foi possível gravar em \"" + destino.string() + "\": " + e.code().message());
  }
  catalog::EscrevePacote(destino / "versao.xml", linhas);
  std::vector<catalog::EntradaZip> catalogo = {{"VERSAO.XML", destino / "versao.xml"}};
  std::error_code ec;
  // A stale signature from an earlier signed run is removed even when this run is unsigned; a
  // missing file is ignored.
  fs::remove(destino / "versao.sig", ec);
  // Signed runs put the signature into versao.zip under kArquivoAssinatura beside VERSAO.XML, and
  // the file also stays on disk.
  if (o.chave) catalogo.push_back({integrity::kArquivoAssinatura, AssinaCatalogo(o, chaveSecreta, destino)});
  catalog::CompactaZip(destino / "versao.zip", catalogo);
  return linhas;
}

namespace {

const char* const kAjuda =
    "Uso: kova-publica [opções] PASTA_DOS_ARQUIVOS PASTA_DE_SAÍDA\n"
    "\n"
    "Publica os arquivos da pasta como um servidor de download os oferece, em\n"
    "PASTA_DE_SAÍDA/contabilidade/kova8zip/:\n"
    "  versao.xml e versao.zip (com VERSAO.XML)  o catálogo de versões\n"
    "  um .zip por arquivo                        .exe, .chm e .dll viram .zip; .aff e .dic\n"
    "                                             ganham .zip; o .zip guarda o arquivo\n"
    "  7z.dll, 7za.dll, turbo_baixador.exe        também sem compactar\n"
    "Nomes em minúsculas. Versão (VERSAOSTR, VERSAO) lida do recurso de versão do\n"
    "executável (de um renovador desta plataforma, da versão gravada nele); sem\n"
    "ela, VERSAO 0 (comparado pela data). DATA/HORA: data do arquivo.\n"
    "TAMANHO em Kb. SHA256: resumo do arquivo publicado que o atualizador baixa.\n"
    "\n"
    "Uso: kova-publica --gera-chave PASTA\n"
    "Cria um par de chaves Ed25519 em PASTA: kova-catalogo.chave (secreta, só o dono\n"
    "lê; guarde-a fora do servidor) e kova-catalogo.pub (a linha que vai no\n"
    "renovador.ini das instalações, [CHAVES] ChavePublica). Nunca substitui chaves.\n"
    "\n"
    "Opções:\n"
    "  --descricoes ARQ   linhas nome;descrição;estado (estado \"XX\" = todos, o padrão);\n"
    "                     sem descrição, o nome do arquivo\n"
    "  --usuario NOME     USUARIO de todas as linhas\n"
    "  --upload DATA      DATAHORAUPLOAD, \"DD/MM/AAAA\" ou \"DD/MM/AAAA HH:MM[:SS]\"\n"
    "  --chave SECRETA    assina o catálogo: VERSAO.SIG dentro do versao.zip\n"
    "  --validade DIAS    validade da assinatura (padrão 30 dias)\n"
    "  --serie N          número de série do catálogo (padrão: a hora da publicação em\n"
    "                     segundos); nunca menor que o da publicação anterior\n"
    "  -h, --help         esta ajuda\n";

bool LeInteiro(const std::string& s, std::size_t pos, std::size_t n, int& v) {
  // Exactly n characters must be consumed, so "1a" or a field past the end fails.
  if (pos + n > s.size()) return false;
  auto [p, ec] = std::from_chars(s.data() + pos, s.data() + pos + n, v);
  return ec == std::errc() && p == s.data() + pos + n;
}

platform::DataHora LeUpload(const std::string& s) {
  platform::DataHora d;
  // Length 10 is a date only, 16 adds " HH:MM", 19 adds ":SS"; any other length is rejected.
  // Unparsed time fields keep DataHora's initial values.
  bool ok = (s.size() == 10 || s.size() == 16 || s.size() == 19) && s[2] == '/' && s[5] == '/' &&
            LeInteiro(s, 0, 2, d.dia) && LeInteiro(s, 3, 2, d.mes) && LeInteiro(s, 6, 4, d.ano) &&
            platform::DataValida(d.ano, d.mes, d.dia);
  if (ok && s.size() >= 16) {
    ok = s[10] == ' ' && s[13] == ':' && LeInteiro(s, 11, 2, d.hora) && LeInteiro(s, 14, 2, d.minuto) && d.hora < 24 &&
         d.minuto < 60;
  }
  if (ok && s.size() == 19) ok = s[16] == ':' && LeInteiro(s, 17, 2, d.segundo) && d.segundo < 60;
  if (!ok) throw errors::ErroConversao("Data de upload \"" + s + "\" inválida: use DD/MM/AAAA HH:MM.");
  return d;
}

long long LeNumero(const std::string& opcao, const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Rejects empty text, trailing characters, negatives, and anything above 2^40
  // (1,099,511,627,776).
  if (ec != std::errc() || p != s.data() + s.size() || s.empty() || v < 0 || v > (1LL << 40))
    throw errors::ErroConversao("Valor de " + opcao + " inválido: \"" + s + "\".");
  return v;
}

int GeraChave(const std::vector<std::string>& args, std::ostream& out) {
  // args[0] is "--gera-chave" and args[1] the folder, so exactly two arguments are accepted.
  if (args.size() != 2) throw errors::Erro("Use: kova-publica --gera-chave PASTA");
  const fs::path pasta = args[1];
  const auto par = integrity::GeraParDeChaves();
  integrity::GravaParDeChaves(pasta, par);
  out << "Chave secreta: " << (pasta / integrity::kArquivoChaveSecreta).string() << " (guarde-a em lugar seguro)\n"
      << "Chave pública, para o renovador.ini das instalações:\n[CHAVES]\nChavePublica="
      << integrity::ParaBase64(par.publica) << "\n";
  return 0;
}

Opcoes LeOpcoes(const std::vector<std::string>& args) {
  Opcoes o;
  std::vector<std::string> posicionais;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing i, so the value is never read again as an option or
    // a positional.
    auto valor = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw errors::Erro("Falta o valor de " + a + ".");
      return args[++i];
    };
    if (a == "--descricoes") {
      o.descricoes = valor();
    } else if (a == "--usuario") {
      o.usuario = valor();
    } else if (a == "--upload") {
      o.upload = LeUpload(valor());
    } else if (a == "--chave") {
      o.chave = valor();
    } else if (a == "--validade") {
      o.validadeDias = static_cast<int>(LeNumero(a, valor()));
    } else if (a == "--serie") {
      o.serie = LeNumero(a, valor());
    } else if (a.size() > 1 && a[0] == '-') {
      throw errors::Erro("Opção desconhecida: " + a + ".");
    } else {
      posicionais.push_back(a);
    }
  }
  if (posicionais.size() != 2) throw errors::Erro("Informe a pasta dos arquivos e a pasta de saída.");
  o.origem = posicionais[0];
  o.saida = posicionais[1];
  return o;
}

}  // namespace

int ExecutaPublica(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Help wins anywhere in the arguments, even as the value of an option, as in "--usuario -h".
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    out << kAjuda;
    return 0;
  }
  try {
    // --gera-chave is honoured only as the first argument.
    if (!args.empty() && args[0] == "--gera-chave") return GeraChave(args, out);
    const Opcoes o = LeOpcoes(args);
    const auto linhas = Publica(o);
    out << linhas.size() << " arquivo(s) publicado(s) em " << (o.saida / kPastaPublicada).string()
        << (o.chave ? " (catálogo assinado)" : "") << "\n";
    return 0;
  } catch (const errors::Erro& e) {
    err << "kova-publica: " << e.what() << "\n(kova-publica --help mostra o uso)\n";
    return 1;
  }
}

}  // namespace kova::publica
