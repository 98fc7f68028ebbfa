/*
 * Runs the program without a window when the command line asks for it, and otherwise returns an
 * empty result so that the caller shows the window. ExecutaSemJanela parses the arguments and
 * records the folder given on the command line. For every mode that uses the suite's folders it
 * first checks the packaged layout, and it refuses the modes that run work when
 * RecusadoComoAdministrador says so. It then dispatches on the mode. The --estado and --agenda
 * helpers read KOVA.INI through a TCONFDB whose path comes from the system's Local. They print to
 * stdout and turn any exception into a line on stderr and a failure exit code.
 */
#include "app/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "agendado/execucao.h"
#include "agendado/servico.h"
#include "app/linha_comando.h"
#include "app/servico.h"
#include "config/instalacao.h"
#include "config/pasta_configuracao.h"
#include "config/renovador.h"
#include "errors/app_exception.h"
#include "install/atualizador.h"
#include "install/estado_instalacao.h"
#include "install/relatorio_execucao.h"
#include "install/servicos_reais.h"
#include "platform/arquivos.h"
#include "platform/locale.h"
#include "platform/relogio.h"
#include "platform/servico_sistema.h"
#include "schedule/agendador.h"
#include "schedule/aviso_agenda.h"
#include "schedule/horarios.h"
#include "schedule/log_download.h"
#include "store/base_dados.h"
#include "store/salva_arquivos.h"
#include "transfer/servidores.h"
#include "versao.h"

namespace kova::app {

namespace {

using agendado::Escreve;
using agendado::ParaTerminal;
using agendado::RecusadoComoAdministrador;
using agendado::RelogioServico;

// --estado: the last run and the next slot, the code for monitoring systems.
int ExecutaEstado() {
  platform::GaranteLocaleUtf8();
  try {
    const config::Local local = config::LocalDoSistema();
    // TCONFDB takes a callable that yields the path rather than the path itself; the lambda
    // captures local by reference, and local outlives conf in this scope.
    const schedule::TCONFDB conf(
        [&local] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local)); });
    // Situacao combines the last run recorded in the program folder, the stored schedule and the
    // current time; its texto is printed and its codigo becomes the exit code.
    const auto s = install::Situacao(install::UltimaExecucao(local.pastaPrograma), conf.AgendaDownload(),
                                     RelogioServico().agora());
    std::fputs(s.texto.c_str(), stdout);
    return s.codigo;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
    return install::kEstadoFalha;
  }
}

template <std::size_t N>
std::string Marcadas(const std::array<schedule::EntradaAgenda, N>& entradas) {
  std::string r;
  for (const auto& e : entradas)
    if (e.marcada()) r += (r.empty() ? "" : ", ") + e.chave;
  return r.empty() ? "nenhum" : r;
}

// --agenda: the schedule of KOVA.INI and the next slot; with days and times,
// written first as the window writes it. 1 when it can never run.
int ExecutaAgenda(const std::vector<std::string>& valores) {
  platform::GaranteLocaleUtf8();
  schedule::TAgenda nova;
  if (!valores.empty()) {
    // valores[1] is read whenever valores is not empty, so the caller passes either no values or
    // at least two. MarcaAgenda fills nova, and a non-empty return is its error message.
    if (const std::string erro = schedule::MarcaAgenda(nova, valores[0], valores[1]); !erro.empty()) {
      std::fprintf(stderr, "renovador: %s\n", erro.c_str());
      // A refused schedule ends before KOVA.INI is opened, so nothing is written.
      return kCodigoUsoInvalido;
    }
  }
  try {
    const config::Local local = config::LocalDoSistema();
    schedule::TCONFDB conf([&local] { return std::filesystem::path(config::PastaConfiguracao("KOVA.INI", local)); });
    if (!valores.empty()) {
      // The new schedule replaces the loaded one, is written out, and is then read back, so the
      // lines printed below show what was stored, not the copy held in memory.
      conf.AgendaDownload() = nova;
      schedule::GravaAgenda(conf, local.pastaPrograma, config::AmbienteDe(local));
      conf.carregaConf();
    }
    const auto& agenda = conf.AgendaDownload();
    const auto proxima = schedule::ProximoHorario(agenda, RelogioServico().agora());
    std::printf("Agenda em %s\nDias: %s\nHorários: %s\nPróxima verificação: %s\n",
                conf.ArquivoConfiguracao().string().c_str(), Marcadas(agenda.Semana).c_str(),
                Marcadas(agenda.Hora).c_str(), proxima ? schedule::FormataHorarioCurto(*proxima).c_str() : "nenhuma");
    const auto problemas = schedule::ProblemasDaAgenda(conf.ArquivoConfiguracao());
    for (const auto& p : problemas) std::printf("Atenção: %s\n", p.c_str());
    // The exit code is 1 whenever ProblemasDaAgenda reports anything, even though the schedule was
    // written and printed.
    return problemas.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
    return 1;
  }
}

// The suite's folder of the packaged programs is checked before anything reads it.
bool DisposicaoValida() {
  try {
    // Only the throw matters here; the returned layout is discarded.
    config::DisposicaoDoSistema();
    return true;
  } catch (const std::exception& e) {
    Escreve(stderr, platform::Prioridade::Erro, "renovador: " + ParaTerminal(e.what()));
    return false;
  }
}

}  // namespace

std::optional<int> ExecutaSemJanela(int argc, char** argv) {
  const LinhaComando linha = InterpretaLinhaComando(argc, argv);
  config::DefinePastaLinhaComando(linha.pasta);
  // Invalido, Versao and Ajuda never read the suite's folders, so they still answer when the
  // layout is broken.
  const bool usaPasta = linha.modo != Modo::Invalido && linha.modo != Modo::Versao && linha.modo != Modo::Ajuda;
  if (usaPasta && !DisposicaoValida()) return 1;
  const bool executa = linha.modo == Modo::Agendado || linha.modo == Modo::Servico || linha.modo == Modo::Instala ||
                       linha.modo == Modo::Desinstala;
  if (executa && RecusadoComoAdministrador()) return 1;
  switch (linha.modo) {
    case Modo::Janela:
      return std::nullopt;
    case Modo::Invalido:
      std::fprintf(stderr, "renovador: %s\n\n%s", linha.erro.c_str(), kUso);
      return kCodigoUsoInvalido;
    case Modo::Versao:
      std::printf("%s\n", kVersaoProjeto);
      return 0;
    case Modo::Ajuda:
      std::fputs(kUso, stdout);
      return 0;
    case Modo::Agendado:
      return agendado::ExecutaAgendado(kTituloAplicacao);
    case Modo::Estado:
      return ExecutaEstado();
    case Modo::Agenda:
      return ExecutaAgenda(linha.posicionais);
    case Modo::Servico:
      platform::GaranteLocaleUtf8();
      try {
        // The stop request is created inside the try, so a failure while building it is reported
        // like any other failure of the service run.
        platform::PedidoParada parada;
        return agendado::ExecutaServico(parada);
      } catch (const std::exception& e) {
        Escreve(stderr, platform::Prioridade::Erro, ParaTerminal(e.what()));
        return 1;
      }
    case Modo::Instala:
    case Modo::Desinstala:
      // The two service commands share one call; the bool chooses between installing and removing.
      return ExecutaComandoServico(linha.modo == Modo::Instala);
  }
  // A mode outside the cases above falls through to showing the window.
  return std::nullopt;
}

}  // namespace kova::app
