/*
 * Starts real servers as child processes for the transfer tests and reads their logs back. Each
 * server object owns a work folder, trabalho_, from ServidorPeer, holding its configuration, port
 * file and logs. Python peers bind a port themselves and write it to a file that Inicia polls for;
 * packaged servers get a free port chosen beforehand in their configuration, and IniciaNaPorta
 * polls until a TCP connection succeeds. Accessors reread the whole log on each call and pick
 * fields by position. Certificates come from the openssl command line.
 */
#include "transfer_servidores.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/rede.h"

namespace kova::testes {

namespace fs = std::filesystem;

namespace {

// The Python peers run under this fixed interpreter path.
const char* kPython = "/usr/bin/python3";

std::string LeTudo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Tiny reader of the JSON lines that http_peer.py writes (strings only).
std::string LeStringJson(const std::string& s, std::size_t& i) {
  // i must point at the opening quote; on return it is one past the closing quote, so the caller
  // resumes right after the string.
  std::string r;
  ++i;  // opening quote
  while (i < s.size() && s[i] != '"') {
    if (s[i] == '\\' && i + 1 < s.size()) {
      ++i;
      char c = s[i];
      if (c == 'n')
        c = '\n';
      else if (c == 'r')
        c = '\r';
      else if (c == 't')
        c = '\t';
      else if (c == 'u') {
        r += static_cast<char>(std::stoi(s.substr(i + 1, 4), nullptr, 16));
        i += 5;
        continue;
      }
      r += c;
    } else {
      r += s[i];
    }
    ++i;
  }
  // Steps over the closing quote; with none, the loop stopped at the end of the line and i ends
  // one past size(), which still ends the caller's loop.
  ++i;
  return r;
}

// Collects every quoted string in order, keys and values alike, and skips everything else, so
// numbers never appear and callers index by position.
std::vector<std::string> StringsJson(const std::string& linha) {
  std::vector<std::string> r;
  for (std::size_t i = 0; i < linha.size();) {
    if (linha[i] == '"')
      r.push_back(LeStringJson(linha, i));
    else
      ++i;
  }
  return r;
}

}  // namespace

fs::path ScriptPeer(const std::string& nome) {
  // KOVA_SOURCE_DIR wins; otherwise three parent_path steps climb from
  // tests/support/transfer_servidores.cpp to the tree that holds tools/peers.
  if (const char* src = std::getenv("KOVA_SOURCE_DIR")) return fs::path(src) / "tools/peers" / nome;
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools/peers" / nome;
}

ServidorPeer::~ServidorPeer() {
  // Only a started process is killed, and Espera waits for it, all before the members, trabalho_
  // among them, are destroyed.
  if (proc_.iniciado()) {
    platform::MataProcesso(proc_.pid());
    proc_.Espera();
  }
}

void ServidorPeer::Inicia(const std::vector<std::string>& argv, const fs::path& arquivoPorta) {
  proc_ = platform::IniciaProcesso(argv);
  if (!proc_.iniciado()) throw std::runtime_error("peer não iniciou: " + argv.at(0));
  // 1500 rounds with 20 ms pauses, about 30 seconds, before giving up.
  for (int i = 0; i < 1500; ++i) {
    // The port file is checked before the process's end, so a port already written wins even if
    // the peer has exited since.
    if (fs::exists(arquivoPorta)) {
      // stoi reads the leading digits, so a trailing newline in the file does no harm.
      porta_ = std::stoi(LeTudo(arquivoPorta));
      return;
    }
    if (auto fim = proc_.Terminou()) throw std::runtime_error("peer terminou: " + argv.at(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("peer sem porta: " + argv.at(1));
}

void ServidorPeer::IniciaNaPorta(const std::vector<std::string>& argv, int porta) {
  proc_ = platform::IniciaProcesso(argv);
  if (!proc_.iniciado()) throw std::runtime_error("peer não iniciou: " + argv.at(0));
  for (int i = 0; i < 1500; ++i) {
    if (platform::ConectaTcp("127.0.0.1", porta, 200)) {
      porta_ = porta;
      return;
    }
    if (auto fim = proc_.Terminou()) throw std::runtime_error("peer terminou: " + argv.at(0));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("peer não atende: " + argv.at(0));
}

// log_ can use trabalho_ here because trabalho_ belongs to the ServidorPeer base, built before
// this class's members.
ServidorHttpTeste::ServidorHttpTeste(const fs::path& raiz, const Opcoes& o) : log_(trabalho_ / "requisicoes.log") {
  std::vector<std::string> argv{kPython,           ScriptPeer("http_peer.py").string(), "--raiz", raiz.string(),
                                "--arquivo-porta", (trabalho_ / "porta").string(),      "--log",  log_.string()};
  // Only certificado decides TLS; chave is passed along as given, and base() then says https.
  if (!o.certificado.empty()) {
    tls_ = true;
    argv.insert(argv.end(), {"--certificado", o.certificado.string(), "--chave", o.chave.string()});
  }
  Inicia(argv, trabalho_ / "porta");
}

std::string ServidorHttpTeste::base() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(porta()) + "/";
}

std::string ServidorHttpTeste::Requisicao::cabecalho(const std::string& nome) const {
  // Names match exactly, case included; the first matching header wins.
  for (auto& [k, v] : cabecalhos)
    if (k == nome) return v;
  return "";
}

std::vector<ServidorHttpTeste::Requisicao> ServidorHttpTeste::requisicoes() const {
  std::vector<Requisicao> r;
  // The whole log is reread on each call, so the result holds every request logged so far.
  std::istringstream in(LeTudo(log_));
  std::string linha;
  while (std::getline(in, linha)) {
    // {"metodo": M, "caminho": C, "cabecalhos": [[k, v], ...]}
    auto s = StringsJson(linha);
    // Three keys plus the method and path make five strings; shorter lines are skipped.
    if (s.size() < 5) continue;
    // Even positions are keys: s[1] is the method, s[3] the path, and header name-value pairs
    // start at s[5].
    Requisicao q{s[1], s[3], {}};
    // i + 1 < size keeps pairs whole; an unpaired last string is dropped.
    for (std::size_t i = 5; i + 1 < s.size(); i += 2) q.cabecalhos.emplace_back(s[i], s[i + 1]);
    r.push_back(q);
  }
  return r;
}

ServidorFtpTeste::ServidorFtpTeste(const fs::path& raiz, const std::string& usuario, const std::string& senha,
                                   double lento)
    : log_(trabalho_ / "ftp.log") {
  // to_string writes lento with six decimals, 0.05 as "0.050000".
  Inicia({kPython, ScriptPeer("ftp_peer.py").string(), "--raiz", raiz.string(), "--usuario", usuario, "--senha", senha,
          "--arquivo-porta", (trabalho_ / "porta").string(), "--lento", std::to_string(lento), "--log", log_.string()},
         trabalho_ / "porta");
}

std::vector<std::string> ServidorFtpTeste::comandos() const {
  std::vector<std::string> r;
  std::istringstream in(LeTudo(log_));
  std::string linha;
  const std::string seta = "] <- ";
  while (std::getline(in, linha)) {
    auto p = linha.find(seta);
    // Only lines carrying the marker count; the command is the rest of the line after it, such as
    // "RETR modulo.zip".
    if (p != std::string::npos) r.push_back(linha.substr(p + seta.size()));
  }
  return r;
}

ProxyTeste::ProxyTeste(const std::string& usuario, const std::string& senha) {
  // tinyproxy reads its port from the configuration, so a free local port is chosen first and
  // IniciaNaPorta waits on it.
  int porta = platform::PortaLivreLocal();
  auto conf =
      trabalho_.escreve("tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(porta) +
                                              "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                                              "Allow 127.0.0.1\nBasicAuth " +
                                              usuario + " " + senha + "\nDisableViaHeader Yes\nLogLevel Critical\n");
  IniciaNaPorta({"/usr/bin/tinyproxy", "-d", "-c", conf.string()}, porta);
}

ProxyCacheTeste::ProxyCacheTeste() : log_(trabalho_ / "cache.log") {
  Inicia({kPython, ScriptPeer("cache_peer.py").string(), "--arquivo-porta", (trabalho_ / "porta").string(), "--log",
          log_.string()},
         trabalho_ / "porta");
}

std::vector<std::string> ProxyCacheTeste::resultados() const {
  std::vector<std::string> r;
  std::istringstream in(LeTudo(log_));
  for (std::string linha; std::getline(in, linha);) {
    auto s = StringsJson(linha);  // "url", U, "resultado", R
    // A valid line holds exactly four strings, "url", U, "resultado", R; R is kept and other lines
    // are skipped.
    if (s.size() == 4) r.push_back(s[3]);
  }
  return r;
}

// True when the file exists and this process may execute it.
bool ProgramaInstalado(const std::string& caminho) { return ::access(caminho.c_str(), X_OK) == 0; }

NginxTeste::NginxTeste(const fs::path& raiz) {
  const int porta = platform::PortaLivreLocal();
  // Every path nginx writes, pid, error log and the five temporary body folders, goes below the
  // work folder.
  const std::string t = trabalho_.caminho().string();
  // One process (no master): it stays the user that started it and dies with it.
  const auto conf = trabalho_.escreve(
      "nginx.conf",
      "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + t + "/nginx.pid;\nerror_log " + t +
          "/erro.log;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n"
          "  client_body_temp_path " +
          t + "/t1;\n  proxy_temp_path " + t + "/t2;\n  fastcgi_temp_path " + t + "/t3;\n  uwsgi_temp_path " + t +
          "/t4;\n  scgi_temp_path " + t +
          "/t5;\n  default_type application/octet-stream;\n  server {\n    listen 127.0.0.1:" + std::to_string(porta) +
          ";\n    root " + raiz.string() + ";\n    location / { expires 1h; }\n  }\n}\n");
  // -p makes the work folder the prefix and -e sends the error log there as well.
  IniciaNaPorta({"/usr/sbin/nginx", "-p", t, "-c", conf.string(), "-e", t + "/erro.log"}, porta);
}

std::string NginxTeste::base() const { return "http://127.0.0.1:" + std::to_string(porta()) + "/"; }

SquidTeste::SquidTeste(const std::string& usuario, const std::string& senha) {
  const int porta = platform::PortaLivreLocal();
  const std::string t = trabalho_.caminho().string();
  // Started by root, squid works as the proxy account: its folder must let it write.
  fs::permissions(trabalho_.caminho(), fs::perms::all);
  // The password is stored as an apr1 hash from openssl passwd, in the user:hash form the
  // basic_ncsa_auth helper reads.
  auto hash = platform::ExecutaCapturando({"openssl", "passwd", "-apr1", senha});
  if (!hash.iniciado || hash.termino.codigo != 0) throw std::runtime_error("openssl passwd: " + hash.saida);
  const auto senhas = trabalho_.escreve("senhas", usuario + ":" + hash.saida);
  // Mode 0644 lets the helper, running under the proxy account, read the file.
  fs::permissions(senhas,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  const auto conf = trabalho_.escreve(
      "squid.conf", "http_port 127.0.0.1:" + std::to_string(porta) + "\npid_filename " + t + "/squid.pid\ncache_log " +
                        t + "/cache.log\naccess_log stdio:" + t + "/access.log\ncache_store_log none\ncoredump_dir " +
                        t +
                        "\ncache_mem 16 MB\nmaximum_object_size_in_memory 8 MB\n"
                        "auth_param basic program /usr/lib/squid/basic_ncsa_auth " +
                        senhas.string() +
                        "\nauth_param basic realm kova\nacl autenticado proxy_auth REQUIRED\n"
                        "http_access allow autenticado\nhttp_access deny all\nvisible_hostname kova-teste\n"
                        "shutdown_lifetime 0 seconds\n");
  // -N keeps squid in the foreground, so the started process is the server itself.
  IniciaNaPorta({"/usr/sbin/squid", "-N", "-f", conf.string()}, porta);
}

std::vector<std::string> SquidTeste::resultados() const {
  // time elapsed client result/status bytes method URL user hierarchy type
  std::vector<std::string> r;
  std::istringstream in(LeTudo(trabalho_ / "access.log"));
  for (std::string linha; std::getline(in, linha);) {
    std::istringstream campos(linha);
    std::string hora, duracao, cliente, resultado, bytes, metodo, url;
    if (campos >> hora >> duracao >> cliente >> resultado >> bytes >> metodo >> url) r.push_back(resultado + " " + url);
  }
  return r;
}

VsftpdTeste::VsftpdTeste(const fs::path& raiz) {
  const int porta = platform::PortaLivreLocal();
  const std::string t = trabalho_.caminho().string();
  // vazio stays empty; the configuration names it as secure_chroot_dir.
  fs::create_directories(trabalho_ / "vazio");
  const auto conf = trabalho_.escreve(
      "vsftpd.conf", "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(porta) +
                         "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\n"
                         "write_enable=NO\nanon_root=" +
                         raiz.string() + "\nsecure_chroot_dir=" + t +
                         "/vazio\nconnect_from_port_20=NO\nseccomp_sandbox=NO\nxferlog_enable=NO\n"
                         "vsftpd_log_file=" +
                         t + "/vsftpd.log\nhide_ids=YES\n");
  IniciaNaPorta({"/usr/sbin/vsftpd", conf.string()}, porta);
}

CertificadoTeste GeraCertificado(const fs::path& pasta) {
  CertificadoTeste c{pasta / "cert.pem", pasta / "chave.pem"};
  auto r = platform::ExecutaCapturando({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                        c.chave.string(), "-out", c.certificado.string()});
  // Not started, ended by a signal or a nonzero exit all throw with the captured output.
  if (!r.iniciado || !r.termino.normal || r.termino.codigo != 0) throw std::runtime_error("openssl: " + r.saida);
  return c;
}

namespace {

void Openssl(const std::vector<std::string>& args) {
  // The program name goes first, then the arguments unchanged.
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  auto r = platform::ExecutaCapturando(argv);
  if (!r.iniciado || !r.termino.normal || r.termino.codigo != 0) throw std::runtime_error("openssl: " + r.saida);
}

}  // namespace

AutoridadeTeste GeraAutoridade(const fs::path& pasta) {
  AutoridadeTeste a{pasta / "ca.pem", {pasta / "localhost.pem", pasta / "localhost.chave"}};
  const std::string chaveCA = (pasta / "ca.chave").string(), pedido = (pasta / "localhost.csr").string();
  // Step one: a self-signed authority marked as CA and allowed to sign certificates and revocation
  // lists.
  Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Autoridade KOVA Teste",
           "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
           "-keyout", chaveCA, "-out", a.ca.string()});
  // Step two: a key and signing request for localhost carrying its subjectAltName.
  Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-addext",
           "subjectAltName=DNS:localhost", "-keyout", a.servidor.chave.string(), "-out", pedido});
  // Step three needs the first two: the authority signs the request, and -copy_extensions copyall
  // carries the subjectAltName into the certificate.
  Openssl({"x509", "-req", "-in", pedido, "-CA", a.ca.string(), "-CAkey", chaveCA, "-CAcreateserial", "-days", "2",
           "-copy_extensions", "copyall", "-out", a.servidor.certificado.string()});
  // The request and the authority's key are deleted, so the returned paths name only ca.pem and
  // the localhost pair.
  fs::remove(pedido);
  fs::remove(chaveCA);
  return a;
}

}  // namespace kova::testes
