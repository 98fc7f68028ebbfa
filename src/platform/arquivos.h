#pragma once
// File system helpers for the managed folders (the Windows share may hold
// "PACOTES.EXE" where the catalog says "pacotes.exe").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/data_hora.h"

namespace kova::platform {

// What the system adds to a program's file name ("renovador.exe" on Windows).
#ifdef _WIN32
inline constexpr const char* kExtensaoPrograma = ".exe";
#else
inline constexpr const char* kExtensaoPrograma = "";
#endif

// The entry of `pasta` whose name equals `nome` without regard to ASCII case;
// an exact match is preferred. Empty when none exists or `nome` is not a plain
// file name (a separator, "." or "..").
std::optional<std::filesystem::path> ProcuraSemCaixa(const std::filesystem::path& pasta, const std::string& nome);
// `pasta / nome` resolved with ProcuraSemCaixa, or `pasta / nome` as given when absent.
std::filesystem::path CaminhoSemCaixa(const std::filesystem::path& pasta, const std::string& nome);

bool ArquivoExiste(const std::filesystem::path& p);                       // a regular file
std::optional<DataHora> DataModificacao(const std::filesystem::path& p);  // local time
std::optional<std::uintmax_t> TamanhoArquivo(const std::filesystem::path& p);
// Other accounts than the owner's may read the file (group or others), not following a link.
bool LegivelPorOutros(const std::filesystem::path& p);
// The running executable's path (/proc/self/exe).
std::filesystem::path ExecutavelAtual();
// Gives `arquivo` to the system account `conta` and its group (as root) or to
// that group alone (a member may), with mode 0660. Does what it may, quietly.
void EntregaArquivo(const std::filesystem::path& arquivo, const std::string& conta);
// The running executable's folder, with the trailing separator.
std::string PastaExecutavel();

// ASCII lower and upper case.
std::string Minusculas(std::string s);
std::string Maiusculas(std::string s);
std::string Trim(const std::string& s);
bool IguaisSemCaixa(const std::string& a, const std::string& b);
// A POSIX shell word that is exactly `s` (single quotes).
std::string AspasShell(const std::string& s);

}  // namespace kova::platform
