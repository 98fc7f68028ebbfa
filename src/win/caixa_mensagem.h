#pragma once
// Message boxes of the Win32 views: the system's box with the caption, icon and
// default button asked for, and Portuguese texts on its buttons.
#include "platform/ui_port.h"
#include "platform/windows/sistema.h"

namespace kova::win {

// Modal to `dono` (none when the message asks for no owner, or `dono` is null).
platform::Resposta MostraCaixa(const platform::Mensagem& m, HWND dono);

}  // namespace kova::win
