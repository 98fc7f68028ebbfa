#pragma once
// The GUI front end: the application object that owns the core state and the main window.
#include <functional>
#include <memory>

#include "app/headless.h"

namespace kova::install {
class Atualizador;
}

namespace kova::app {

// The show-time fetch of the catalog as the application wires it. The runs are
// created after the window, which is their UI, hence the pointer.
std::function<void()> BuscaCatalogoDaAplicacao(const std::unique_ptr<install::Atualizador>& atualizador);

class TFKOVADownload;

// The window's terminar() ends the application's event loop.
void LigaTermino(TFKOVADownload& janela);

// Runs the updater with its window; returns the process exit code.
int ExecutaJanela(int& argc, char** argv);

}  // namespace kova::app
