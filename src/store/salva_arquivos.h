#pragma once
// The end of a download run: open the update store and offer it every file of
// the catalog found in the suite folder.
#include <string>
#include <vector>

#include "catalog/registro_catalogo.h"
#include "install/porta_banco.h"
#include "platform/ui_port.h"

namespace kova::store {

// `registros`: every catalog record, unfiltered; `pasta`: the suite folder with
// its trailing separator; `ignora`: rows counted but not stored. Drives `Pro`,
// `lblBaixando` and `pAguarde`. The rows that could not be written are
// returned, the loop goes on after each; other errors of the store leave to the caller.
std::vector<install::FalhaArmazenamento> SalvaArquivosNoBanco(install::PortaBanco& banco,
                                                              const std::vector<catalog::RegistroCatalogo>& registros,
                                                              const std::string& pasta, platform::PortaUI& ui,
                                                              bool Agendado,
                                                              const install::IgnoraRegistro& ignora = {});

}  // namespace kova::store
