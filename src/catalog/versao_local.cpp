/*
 * Answers the local side of the version check. ValorLocal finds a catalog row's local copy through
 * CopiaLocal, which strips a "beta" prefix with NomeLocal and matches the name without regard to
 * case. It then reports that copy's version-resource text or its modification date, depending on
 * the catalog row's VERSAO. SoDigitos and SemSeparadores are separate filters for those texts.
 */
#include "catalog/versao_local.h"

#include <algorithm>

#include "platform/arquivos.h"
#include "platform/versao_pe.h"
#include "versao.h"

namespace kova::catalog {

std::string VersaoArquivo(const std::string& caminho) {
  auto v = platform::LeVersaoPE(std::filesystem::path(caminho));
  return v ? v->texto() : "0";
}

std::string VersaoAtualizador() { return kVersaoProjeto; }

std::string DataArquivo(const std::string& caminho) {
  const std::string p = platform::Trim(caminho);
  if (!platform::ArquivoExiste(p)) return "";
  auto d = platform::DataModificacao(p);
  return d ? platform::FormataDataHora(*d) : "";
}

std::string SoDigitos(const std::string& texto) {
  std::string r;
  std::copy_if(texto.begin(), texto.end(), std::back_inserter(r), [](char c) { return c >= '0' && c <= '9'; });
  return r;
}

std::string SemSeparadores(const std::string& texto) {
  std::string r;
  std::copy_if(texto.begin(), texto.end(), std::back_inserter(r),
               [](char c) { return c != '-' && c != '.' && c != '/'; });
  return r;
}

std::string NomeLocal(const std::string& arquivo) {
  // substr(0, 4) takes the whole name when it has fewer than four characters. "BetaX.exe" gives
  // "X.exe" after trimming, and a name of exactly "beta" gives an empty name, which CopiaLocal
  // reports as no copy.
  if (platform::Minusculas(arquivo.substr(0, 4)) == "beta") return platform::Trim(arquivo.substr(4));
  return arquivo;
}

std::string CopiaLocal(const std::string& pasta, const std::string& arquivo) {
  const std::string nome = NomeLocal(arquivo);
  if (nome.empty()) return "";
  auto p = platform::ProcuraSemCaixa(pasta, nome);
  return p && platform::ArquivoExiste(*p) ? p->string() : "";
}

std::string ValorLocal(const std::string& pasta, const std::string& arquivo, double versaoCatalogo) {
  const std::string local = CopiaLocal(pasta, arquivo);
  // A positive catalog VERSAO selects the version comparison; zero or a negative value selects the
  // date.
  if (versaoCatalogo > 0) return local.empty() ? "0" : VersaoArquivo(local);
  return local.empty() ? kDataAusente : DataArquivo(local);
}

}  // namespace kova::catalog
