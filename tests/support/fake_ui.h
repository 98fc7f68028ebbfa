/*
 * Records every call the code makes on the UI port so tests can assert on it. Message boxes,
 * history, balloons, status, download text and progress are each added to their own list. The
 * latest wait-panel and busy-cursor states are kept as flags, and processMessages only counts
 * calls. Message boxes take their answers from respostas in order, and once those run out they
 * return the box's default button.
 */
#pragma once
// Recording fake of the UI port: scripted answers, captured message boxes,
// history lines, balloons and progress.
#include <deque>
#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace kova::testes {

class FakeUI : public platform::PortaUI {
 public:
  std::vector<platform::Mensagem> caixas;
  std::vector<std::string> historico;
  std::vector<std::string> baloes;
  std::vector<std::string> status;
  std::vector<std::string> baixando;
  std::deque<platform::Resposta> respostas;  // answers in order; empty: the default button
  // Tests that override processMessages call this class's version so the count keeps rising.
  int pumps = 0;
  bool ocupado = false;
  bool aguarde = false;
  struct Progresso {
    platform::Barra barra;
    std::int64_t posicao, maximo;
  };
  // Each call adds an entry, so back() is the latest state and the earlier entries show the path
  // it took.
  std::vector<Progresso> progresso;

  platform::Resposta caixaMensagem(const platform::Mensagem& m) override {
    caixas.push_back(m);
    // When no answers are scripted, each box returns its own default answer, so the code takes the
    // same path as a user who presses Enter.
    if (respostas.empty()) return m.padrao;
    auto r = respostas.front();
    respostas.pop_front();
    return r;
  }
  void adicionaHistorico(const std::string& linha) override { historico.push_back(linha); }
  void mostraBalao(const std::string& texto) override { baloes.push_back(texto); }
  void defineStatus(const std::string& texto) override { status.push_back(texto); }
  void defineBaixando(const std::string& texto) override { baixando.push_back(texto); }
  void mostraAguarde(bool v) override { aguarde = v; }
  void defineProgresso(platform::Barra b, std::int64_t p, std::int64_t m) override { progresso.push_back({b, p, m}); }
  void processMessages() override { ++pumps; }
  void cursorOcupado(bool o) override { ocupado = o; }

  // Texts of every message box, in order.
  std::vector<std::string> textos() const {
    std::vector<std::string> t;
    for (auto& c : caixas) t.push_back(c.texto);
    return t;
  }
};

}  // namespace kova::testes
