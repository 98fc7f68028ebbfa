/*
 * Detects another running updater by its window class and hands the user over to it; "ok" as the
 * first argument skips the check.
 */
#include "app/visao/instancia_unica.h"

#include "platform/ipc.h"
#include "schedule/mensagens_processos.h"

namespace kova::app {

bool OutraInstanciaAberta(const std::vector<std::string>& argumentos,
                          const std::function<void(const platform::Mensagem&)>& mostra) {
  if (!argumentos.empty() && argumentos[0] == "ok") return false;
  std::optional<platform::Janela> primeira;
  try {
    primeira = platform::FindWindow(schedule::kClasseAtualizador);
  } catch (const std::exception&) {
    // No usable message folder: no other instance can be seen either.
  }
  // Also reached when the lookup threw.
  if (!primeira) return false;
  mostra({kJaAberto, "Atenção", platform::Icone::Informacao});
  platform::SetForegroundWindow(*primeira);
  return true;
}

}  // namespace kova::app
