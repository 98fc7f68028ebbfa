#include "transfer_servidores.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/rede.h"

namespace kova::testes {

namespace fs = std::filesystem;

namespace {

const char* kPython = "/usr/bin/python3";

std::string LeTudo(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Tiny reader of the JSON lines that http_peer.py writes (strings only).
std::string LeStringJson(const std::string& s, std::size_t& i) {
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
  ++i;
  return r;
}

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
  if (const char* src = std::getenv("KOVA_SOURCE_DIR")) return fs::path(src) / "tools/peers" / nome;
  return fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools/peers" / nome;
}

ServidorPeer::~ServidorPeer() {
  if (proc_.iniciado()) {
    platform::MataProcesso(proc_.pid());
    proc_.Espera();
  }
}

void ServidorPeer::Inicia(const std::vector<std::string>& argv, const fs::path& arquivoPorta) {
  proc_ = platform::IniciaProcesso(argv);
  if (!proc_.iniciado()) throw std::runtime_error("peer não iniciou: " + argv.at(0));
  for (int i = 0; i < 1500; ++i) {
    if (fs::exists(arquivoPorta)) {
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

ServidorHttpTeste::ServidorHttpTeste(const fs::path& raiz, const Opcoes& o) : log_(trabalho_ / "requisicoes.log") {
  std::vector<std::string> argv{kPython,           ScriptPeer("http_peer.py").string(), "--raiz", raiz.string(),
                                "--arquivo-porta", (trabalho_ / "porta").string(),      "--log",  log_.string()};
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
  for (auto& [k, v] : cabecalhos)
    if (k == nome) return v;
  return "";
}

std::vector<ServidorHttpTeste::Requisicao> ServidorHttpTeste::requisicoes() const {
  std::vector<Requisicao> r;
  std::istringstream in(LeTudo(log_));
  std::string linha;
  while (std::getline(in, linha)) {
    // {"metodo": M, "caminho": C, "cabecalhos": [[k, v], ...]}
    auto s = StringsJson(linha);
    if (s.size() < 5) continue;
    Requisicao q{s[1], s[3], {}};
    for (std::size_t i = 5; i + 1 < s.size(); i += 2) q.cabecalhos.emplace_back(s[i], s[i + 1]);
    r.push_back(q);
  }
  return r;
}

ServidorFtpTeste::ServidorFtpTeste(const fs::path& raiz, const std::string& usuario, const std::string& senha,
                                   double lento)
    : log_(trabalho_ / "ftp.log") {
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
    if (p != std::string::npos) r.push_back(linha.substr(p + seta.size()));
  }
  return r;
}

ProxyTeste::ProxyTeste(const std::string& usuario, const std::string& senha) {
  int porta = platform::PortaLivreLocal();
  auto conf =
      trabalho_.escreve("tinyproxy.conf", "User nobody\nGroup nogroup\nPort " + std::to_string(porta) +
                                              "\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\n"
                                              "Allow 127.0.0.1\nBasicAuth " +
                                              usuario + " " + senha + "\nDisableViaHeader Yes\nLogLevel Critical\n");
  IniciaNaPorta({"/usr/bin/tinyproxy", "-d", "-c", conf.string()}, porta);
}

CertificadoTeste GeraCertificado(const fs::path& pasta) {
  CertificadoTeste c{pasta / "cert.pem", pasta / "chave.pem"};
  auto r = platform::ExecutaCapturando({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                        c.chave.string(), "-out", c.certificado.string()});
  if (!r.iniciado || !r.termino.normal || r.termino.codigo != 0) throw std::runtime_error("openssl: " + r.saida);
  return c;
}

}  // namespace kova::testes
