#pragma once
// The small notice that stays on screen while the program ends after the run in progress.
class QWidget;

namespace kova::app {

inline constexpr const char* kFinalizando = "Finalizando após o arquivo em andamento…";

// A frameless window of its own, hidden until shown; `dono` owns it.
QWidget* CriaAvisoFinalizando(QWidget* dono);

}  // namespace kova::app
