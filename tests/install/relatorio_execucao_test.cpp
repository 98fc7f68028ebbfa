/*
 * Tests the run report. Situacao weighs the last recorded run against the schedule and the current
 * time and returns a code and a text; LinhaDeStatus and ResumoDaFalha give one-line summaries of
 * the same facts. GravaExecucao and UltimaExecucao keep the last run in renovador.estado beside
 * that file's other sections, and a record that is incomplete or malformed reads as no run.
 * GravaReferenciaAgenda stores a schedule reference that only moves forward.
 */
#include "install/relatorio_execucao.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "temp_dir.h"

namespace kova::install {
namespace {

// Seconds keep their default, since only minutes matter to these cases.
platform::DataHora Em(int ano, int mes, int dia, int hora, int minuto) {
  platform::DataHora d;
  d.ano = ano, d.mes = mes, d.dia = dia, d.hora = hora, d.minuto = minuto;
  return d;
}

// The days and times are semicolon-terminated lists, parsed by the same loaders the schedule uses.
schedule::TAgenda Agenda(const std::string& semana, const std::string& hora) {
  schedule::TAgenda a;
  schedule::CarregaSemana(a, semana);
  schedule::CarregaHora(a, hora);
  return a;
}

// 2026-12-14 is a Monday.
TEST(Situacao, CodigoPeloResultadoEPelaIdade) {
  const RegistroExecucao sucesso{Em(2026, 12, 14, 8, 30), Em(2026, 12, 14, 8, 41), true, {}};
  const RegistroExecucao falha{Em(2026, 12, 14, 8, 30), Em(2026, 12, 14, 8, 41), false, {"a.exe", "b.dll"}};
  const auto semanal = Agenda("SEG;", "08:30;"), diaria = Agenda("DOM;SEG;TER;QUA;QUI;SEX;SAB;", "03:00;");
  // Worked: the weekly run of Monday 14/12 at 08:30 still counts on 22/12 at 08:30, a week plus a
  // day later, but not at 08:31; after that age even a failed run reads as no run, and with
  // nothing marked the run never counts.
  const struct {
    std::optional<RegistroExecucao> ultima;
    schedule::TAgenda agenda;
    platform::DataHora agora;
    int codigo;
  } casos[] = {
      {std::nullopt, semanal, Em(2026, 12, 14, 9, 0), kEstadoSemExecucao},
      {sucesso, semanal, Em(2026, 12, 14, 9, 0), kEstadoSucesso},
      {falha, semanal, Em(2026, 12, 14, 9, 0), kEstadoFalha},
      // A week plus a day for a weekly schedule, two days for a daily one.
      {sucesso, semanal, Em(2026, 12, 22, 8, 30), kEstadoSucesso},
      {sucesso, semanal, Em(2026, 12, 22, 8, 31), kEstadoSemExecucao},
      {falha, semanal, Em(2026, 12, 22, 8, 31), kEstadoSemExecucao},
      {sucesso, diaria, Em(2026, 12, 16, 8, 30), kEstadoSucesso},
      {sucesso, diaria, Em(2026, 12, 16, 8, 31), kEstadoSemExecucao},
      {sucesso, Agenda("", ""), Em(2026, 12, 22, 8, 31), kEstadoSemExecucao},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(platform::FormataDataHora(c.agora));
    EXPECT_EQ(Situacao(c.ultima, c.agenda, c.agora).codigo, c.codigo);
  }
  // The next check is the Monday after 14/12 at the scheduled 08:30, that is 21/12.
  EXPECT_EQ(Situacao(falha, semanal, Em(2026, 12, 14, 9, 0)).texto,
            "Última verificação: 14/12/2026 08:30 a 08:41, com falhas (2 arquivos)\n"
            "Arquivos não atualizados: a.exe, b.dll\n"
            "Próxima verificação: seg 21/12 08:30\n");
  EXPECT_EQ(LinhaDeStatus(falha, semanal, Em(2026, 12, 14, 9, 0)),
            "Próxima verificação: seg 21/12 08:30 · Última: seg 14/12 08:30, com falhas (2 arquivos)");
  // A day with no time marked leaves no next check, and the text gives that reason.
  EXPECT_EQ(LinhaDeStatus(std::nullopt, Agenda("SEG;", ""), Em(2026, 12, 14, 9, 0)),
            "Próxima verificação: nenhuma (nenhum dia ou horário marcado) · Última: nenhuma");
  EXPECT_EQ(ResumoDaFalha(falha),
            "Atualizador de Sistemas: a verificação de 14/12/2026 08:30 falhou (2 arquivos não atualizados: a.exe, "
            "b.dll).");
}

// The record keeps the other keys of the state file, and a record that is not
// whole counts as none.
TEST(RegistroExecucao, GravadoELidoNoArquivoDeEstado) {
  testes::PastaTemp pasta;
  // The file starts with a SEPARADOS list and an unrelated section; the writes below must keep
  // both.
  pasta.escreve("renovador.estado", "[SEPARADOS]\r\n1=/x/modulo.exe\r\n[OUTRA]\r\nChave=valor\r\n");
  const std::string p = pasta.comBarra();
  // No EXECUCAO section exists yet, so there is no last run.
  EXPECT_FALSE(UltimaExecucao(p));
  GravaExecucao(p, {Em(2026, 12, 14, 8, 30), Em(2026, 12, 14, 8, 41), false, {"a;b.exe", "c.dll"}});
  // A second write replaces the first: only x.exe is left as a failure.
  GravaExecucao(p, {Em(2026, 12, 15, 8, 30), Em(2026, 12, 15, 8, 35), false, {"x.exe"}});
  auto r = UltimaExecucao(p);
  ASSERT_TRUE(r);
  EXPECT_EQ(platform::FormataDataHora(r->inicio), "15/12/2026 08:30");
  EXPECT_EQ(r->falhas, std::vector<std::string>{"x.exe"});
  // Names holding ';' or a space come back whole, so the stored list is not split on them.
  GravaExecucao(p, {Em(2026, 12, 16, 8, 30), Em(2026, 12, 16, 8, 35), false, {"a;b.exe", "c d.dll"}});
  EXPECT_EQ(UltimaExecucao(p)->falhas, (std::vector<std::string>{"a;b.exe", "c d.dll"}));
  EXPECT_EQ(Separados(p), std::vector<std::string>{"/x/modulo.exe"});
  EXPECT_EQ(platform::IniFile(pasta / "renovador.estado").ReadString("OUTRA", "Chave"), "valor");

  GravaReferenciaAgenda(p, Em(2026, 12, 16, 12, 0));
  GravaReferenciaAgenda(p, Em(2026, 12, 16, 8, 30));  // never back
  EXPECT_EQ(platform::FormataDataHora(*ReferenciaAgenda(p)), "16/12/2026 12:00");

  // Each pass breaks one key, checks that the record is refused, then restores the saved value so
  // that only that key is ever broken; month 13 is one of the broken values.
  for (const char* quebrado : {"Resultado=TALVEZ", "Inicio=ontem", "Fim=2026-13-01 00:00"}) {
    platform::IniFile ini(pasta / "renovador.estado");
    const auto chave = std::string(quebrado).substr(0, std::string(quebrado).find('='));
    const auto antes = ini.ReadString("EXECUCAO", chave);
    ini.WriteString("EXECUCAO", chave, std::string(quebrado).substr(chave.size() + 1));
    EXPECT_FALSE(UltimaExecucao(p)) << quebrado;
    ini.WriteString("EXECUCAO", chave, antes);
  }
  // With all keys restored, the record reads again.
  EXPECT_TRUE(UltimaExecucao(p));
}

}  // namespace
}  // namespace kova::install
