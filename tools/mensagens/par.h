#pragma once
// What the message peers share: their options, the keys of renovador.ini, and
// serving their window until SIGTERM or SIGINT.
#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "config/renovador.h"
#include "platform/ipc.h"
#include "schedule/mensagens_processos.h"

namespace kova::pares {

// "--name value" pairs and "--flag" switches.
class Opcoes {
 public:
  Opcoes(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      const std::string nome = argv[i];
      const bool comValor = i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0;
      valores_[nome] = comValor ? argv[++i] : "";
    }
  }
  bool tem(const std::string& nome) const { return valores_.count(nome) > 0; }
  std::string valor(const std::string& nome, const std::string& padrao = "") const {
    auto it = valores_.find(nome);
    return it == valores_.end() ? padrao : it->second;
  }

 private:
  std::map<std::string, std::string> valores_;
};

inline schedule::ChavesMensagens Chaves() {
  const auto r = config::CarregaRenovador(platform::AmbienteSistema());
  return {r.CHAVES.CripAutentica, r.CHAVES.Handshake};
}

// One line appended to the file of --registro, when given.
inline void Registra(const Opcoes& o, const std::string& linha) {
  if (!o.tem("--registro")) return;
  std::ofstream(o.valor("--registro"), std::ios::app | std::ios::binary) << linha << "\n";
}

inline volatile std::sig_atomic_t fim = 0;

// Serves the process's windows until asked to end; the window's socket goes
// with it. With --pronto, the file is written once the window is open (for scripts).
inline int AtendeAteOFim(const Opcoes& o) {
  std::signal(SIGTERM, [](int) { fim = 1; });
  std::signal(SIGINT, [](int) { fim = 1; });
  if (o.tem("--pronto")) std::ofstream(o.valor("--pronto")) << "pronto\n";
  while (!fim) platform::AtendeMensagens(std::chrono::milliseconds(100));
  return 0;
}

// A handler that never returns while the process lives (a hung peer).
inline int Trava() {
  while (!fim) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}

}  // namespace kova::pares
