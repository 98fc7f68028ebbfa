/*
 * Rewrites service-manager output line by line. Each line holding a known English phrase, in any
 * case, becomes a Portuguese explanation followed by the line itself in brackets; every other line
 * passes through unchanged.
 */
#include "app/saida_servico.h"

#include <array>
#include <sstream>

#include "platform/arquivos.h"

namespace kova::app {

namespace {

struct Explicacao {
  // Unused slots hold nullptr, which Contem treats as no match.
  std::array<const char*, 3> trechos;  // any of them, in lower case
  const char* texto;
};

const char* const kNaoRegistrado = "O serviço não está registrado no gerenciador de serviços.";

// The first match wins.
const Explicacao kExplicacoes[] = {
    {{"has not been booted with systemd", "failed to connect to bus", nullptr},
     "O gerenciador de serviços (systemd) não está em execução neste computador."},
    {{"access denied", "authentication required", "permission denied"},
     "Sem permissão para controlar serviços: instale ou desinstale o agendamento como administrador (root)."},
    {{"not loaded", "does not exist", "could not be found"}, kNaoRegistrado},
    {{"control process exited", "job for ", nullptr},
     "O serviço não conseguiu iniciar; o registro do sistema diz o motivo (journalctl -u download_kova8_sv)."},
    {{": not found", "no such file or directory", nullptr},
     "O gerenciador de serviços não foi encontrado neste computador."},
};

bool Contem(const std::string& linha, const char* trecho) { return trecho && linha.find(trecho) != std::string::npos; }

const char* Explica(const std::string& linha) {
  const std::string m = platform::Minusculas(linha);
  // Checked before the table because the two phrases lie apart on the line, which a single trecho
  // cannot express.
  if (Contem(m, "unit ") && Contem(m, " not found")) return kNaoRegistrado;  // "Unit x.service not found."
  for (const auto& e : kExplicacoes) {
    // Tables are scanned in order, so a line matching several entries gets the earliest one's
    // text.
    for (const char* t : e.trechos)
      if (Contem(m, t)) return e.texto;
  }
  return nullptr;
}

}  // namespace

std::string ExplicaSaidaServico(const std::string& saida) {
  std::istringstream entrada(saida);
  std::string linha, r;
  while (std::getline(entrada, linha)) {
    if (const char* texto = Explica(linha))
      r += std::string(texto) + " [" + linha + "]\n";
    else
      r += linha + "\n";
  }
  // The loop ends every line with "\n", so the last one is dropped when the input had none; "a\nb"
  // gives "a\nb". Empty input gives an empty result.
  if (!saida.empty() && saida.back() != '\n' && !r.empty()) r.pop_back();
  return r;
}

}  // namespace kova::app
