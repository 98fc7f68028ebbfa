#pragma once
// Portuguese (Brazil) texts for every built-in button and message of the toolkit.
class QCoreApplication;

namespace kova::app {

// Loads Qt's pt_BR translation whatever the system locale; false when the file is missing.
bool CarregaTraducao(QCoreApplication& app);

}  // namespace kova::app
