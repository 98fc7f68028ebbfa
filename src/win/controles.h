#pragma once
// The identifiers of the main window's controls and its window class: the
// window test finds the controls by them.

namespace kova::win {

inline constexpr const wchar_t* kClasseJanela = L"TFKOVADownloadJanela";

enum Controle : int {
  kPageControl1 = 100,
  kRzGroup3,
  kGroupBox4,
  kCboUF,
  kChBeta,
  kLblPasta,
  kPasta,
  kLblEsquema,
  kCaminhoEsquema,
  kChFTP,
  kChAcelerador,
  kChPassivo,
  kChDescomInstaladores,
  kProgressBar,
  kGServidor,
  kCboServer,
  kLblVrs,
  kBTNVERIFICA,
  kBTNDOWNLOAD,
  kBtnSair,
  kRzGroup2,
  kLista,
  kPAguarde,
  kLblStatus,
  kLblBaixando,
  kPro,
  kMemoMsg,
  kBtnSalvaMsg,
  kBtnLimpaMsg,
};

}  // namespace kova::win
