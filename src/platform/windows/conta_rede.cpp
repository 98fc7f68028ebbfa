#include "platform/conta_rede.h"

#include "errors/erro.h"
#include "platform/windows/sistema.h"

namespace kova::platform {

using windows::Largo;

ContaDeRede::ContaDeRede(const std::string& usuario, const std::string& senha) {
  const auto barra = usuario.find('\\');
  const std::wstring dominio = barra == std::string::npos ? L"" : Largo(usuario.substr(0, barra));
  const std::wstring nome = Largo(barra == std::string::npos ? usuario : usuario.substr(barra + 1));
  std::wstring wsenha = Largo(senha);
  HANDLE token = nullptr;
  const BOOL ok = ::LogonUserW(nome.c_str(), dominio.empty() ? nullptr : dominio.c_str(), wsenha.c_str(),
                               LOGON32_LOGON_NEW_CREDENTIALS, LOGON32_PROVIDER_WINNT50, &token);
  // The error is read before the password copy is wiped, so the wipe cannot change the code that
  // is reported.
  const DWORD erro = ::GetLastError();
  ::SecureZeroMemory(wsenha.data(), wsenha.size() * sizeof(wchar_t));
  if (!ok) throw errors::Erro(windows::TextoErro(erro));
  if (!::ImpersonateLoggedOnUser(token)) {
    const DWORD e = ::GetLastError();
    ::CloseHandle(token);
    throw errors::Erro(windows::TextoErro(e));
  }
  token_ = token;
}

ContaDeRede::~ContaDeRede() {
  if (!token_) return;
  ::RevertToSelf();
  ::CloseHandle(static_cast<HANDLE>(token_));
}

}  // namespace kova::platform
