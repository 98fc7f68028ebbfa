#include "platform/servico_sistema.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>

#include <cstdio>
#include <cstdlib>

namespace kova::platform {

namespace {

// A status is one line: the protocol ends a field at a new line.
std::string Linha(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

bool Notifica(const std::string& campos) { return sd_notify(0, campos.c_str()) > 0; }

// JOURNAL_STREAM is "<device>:<inode>" of the stream systemd connected;
// a descriptor redirected since then is not the journal any more.
bool NoJournal(int descritor) {
  const char* v = std::getenv("JOURNAL_STREAM");
  unsigned long long dispositivo = 0, inode = 0;
  if (!v || std::sscanf(v, "%llu:%llu", &dispositivo, &inode) != 2) return false;
  struct stat st {};
  return ::fstat(descritor, &st) == 0 && static_cast<unsigned long long>(st.st_dev) == dispositivo &&
         static_cast<unsigned long long>(st.st_ino) == inode;
}

}  // namespace

bool NotificaPronto(const std::string& status) { return Notifica("READY=1\nSTATUS=" + Linha(status)); }

bool NotificaStatus(const std::string& status) { return Notifica("STATUS=" + Linha(status)); }

bool NotificaParando() { return Notifica("STOPPING=1"); }

std::string ComPrioridade(int descritor, Prioridade p, const std::string& linha) {
  static const bool journal[3] = {false, NoJournal(1), NoJournal(2)};
  if (descritor < 1 || descritor > 2 || !journal[descritor]) return linha;
  return "<" + std::to_string(static_cast<int>(p)) + ">" + linha;
}

}  // namespace kova::platform
