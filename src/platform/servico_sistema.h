#pragma once
// The service manager's side channel: readiness and a status line that its
// status view shows (systemd's notification socket, NOTIFY_SOCKET), and the
// journal's priority of each output line. Where there is no such facility the
// notifications do nothing and no line carries a priority.
#include <string>

namespace kova::platform {

// Syslog levels, as the journal reads them.
enum class Prioridade { Erro = 3, Aviso = 4, Informacao = 6 };

// READY=1 with the status line; STATUS alone; STOPPING=1. False when no
// service manager listens (not started by one) or it could not be told.
bool NotificaPronto(const std::string& status);
bool NotificaStatus(const std::string& status);
bool NotificaParando();

// `linha` as written to the descriptor (1 or 2): with a "<N>" priority prefix
// when that descriptor is the journal's stream (JOURNAL_STREAM names it),
// unchanged otherwise, so that a terminal or a file never sees the prefix.
std::string ComPrioridade(int descritor, Prioridade p, const std::string& linha);

}  // namespace kova::platform
