/*
 * Helpers the main window uses: the captions, message-box text and buttons, progress-bar scaling,
 * the server choice and the KOVA.INI terminal type.
 */
#include "app/visao/janela.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/arquivos.h"
#include "platform/ini_file.h"
#include "schedule/confdb.h"

namespace kova::app::visao {

std::string TituloAtivado(const std::string& versao, const platform::DataHora& data) {
  char hms[16];
  // " HH:MM:SS" is 9 characters plus the terminator, well within 16 for two-digit values.
  std::snprintf(hms, sizeof hms, " %02d:%02d:%02d", data.hora, data.minuto, data.segundo);
  return "KOVA 8.0 - " + versao + " [*.zip] - ATUALIZADOR - Atualizado dia " + platform::FormataData(data) + hms;
}

std::string TituloVersao(const std::string& versao) { return "Versão: " + versao + " [*.zip]"; }

std::string TextoDeCaixa(std::string_view texto, std::string_view quebra) {
  std::string r;
  r.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    // A CRLF pair makes one break, and a lone CR or LF makes one each; with "<br>", "a\r\nb\nc"
    // gives "a<br>b<br>c".
    if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    if (c == '\r' || c == '\n')
      r += quebra;
    else
      r += c;
  }
  return r;
}

std::vector<platform::Resposta> RespostasDe(platform::Botoes botoes) {
  using platform::Resposta;
  switch (botoes) {
    case platform::Botoes::Ok:
      return {Resposta::Ok};
    case platform::Botoes::OkCancelar:
      return {Resposta::Ok, Resposta::Cancelar};
    case platform::Botoes::SimNao:
      return {Resposta::Sim, Resposta::Nao};
    case platform::Botoes::SimNaoCancelar:
      return {Resposta::Sim, Resposta::Nao, Resposta::Cancelar};
  }
  // A value outside the enum falls back to a single OK.
  return {Resposta::Ok};
}

const char* TextoDoBotao(platform::Resposta r) {
  switch (r) {
    case platform::Resposta::Sim:
      return "&Sim";
    case platform::Resposta::Nao:
      return "&Não";
    case platform::Resposta::Cancelar:
      return "Cancelar";
    case platform::Resposta::Ok:
    case platform::Resposta::Nenhuma:
      break;
  }
  // Ok and Nenhuma both label the button "OK".
  return "OK";
}

platform::Resposta RespostaSemBotao(platform::Botoes botoes) {
  // Closing without a button counts as Ok for an OK-only box and as Cancelar otherwise.
  return botoes == platform::Botoes::Ok ? platform::Resposta::Ok : platform::Resposta::Cancelar;
}

std::optional<FaixaBarra> EscalaBarra(std::int64_t posicao, std::int64_t maximo) {
  if (maximo <= 0) return std::nullopt;
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  // Keeps both values within int: for maximo 5000000000, the scale is 5000000000/2147483647+1 = 3,
  // so the range is 1666666666 and the clamped position is divided by 3 too.
  const std::int64_t escala = maximo > kMax ? maximo / kMax + 1 : 1;
  return FaixaBarra{static_cast<int>(maximo / escala),
                    static_cast<int>(std::clamp<std::int64_t>(posicao, 0, maximo) / escala)};
}

void EscolheServidor(install::EstadoAtualizador& estado, int indice) {
  // Index 0 picks the first server entry and any other index picks the second.
  const auto& s = estado.servidores[indice == 0 ? 0 : 1];
  estado.ServidorHTTP = s.HTTP;
  estado.ServidorFTP = s.FTP;
}

bool EhServidor(const std::string& pastaConfiguracao) {
  try {
    platform::IniFile kova(schedule::ArquivoKovaIni(pastaConfiguracao));
    // A missing key counts as "TERMINAL"; the value is trimmed and upper-cased before the
    // comparison.
    return platform::Maiusculas(platform::Trim(kova.ReadString("KOVA", "Tipo", "TERMINAL"))) == "SERVIDOR";
  } catch (const std::exception&) {
    // Any failure to read KOVA.INI counts as a terminal.
    return false;
  }
}

}  // namespace kova::app::visao
