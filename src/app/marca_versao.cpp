#include "versao.h"

// This build's version inside its own file, where kova-publica reads it. Both
// programs link this file itself, not through a library, so it is always kept.
[[gnu::used]] static const char kVersaoNoArquivo[] = KOVA_MARCA_VERSAO KOVA_VERSAO_PROJETO;
