#pragma once
// The identifiers of the main window's controls and its window class: the
// window test finds the controls by them.

namespace kova::win {

inline constexpr const wchar_t* kClasseJanela = L"TFKOVADownloadJanela";
// TfrmMsgService, the window of a service script's output.
inline constexpr const wchar_t* kClasseMsgService = L"TfrmMsgService";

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
  kGbDias,
  kLvSemana,
  kGbHorarios,
  kLvHora,
  kLblTipoAgenda,
  kCbTipoInstAg,
  kBtnConfigAutenticaUsuarioWindows,
  kBtnInstalar,
  kBtnDesinstalar,
  // The settings group's tabs: "   Atualização   " and "   Servidor Proxy   ".
  kRzPageControl1,
  kRadioGroup1,
  kRbLocal,  // "Arquivos em:" choices, in order: Local, Servidor, Outros
  kRbServidor,
  kRbOutros,
  kLblProxyServidor,
  kEdProxyServer,
  kLblProxyPorta,
  kEdProxyPort,
  kButton1,
  kLblProxyUsuario,
  kEdProxyusername,
  kLblProxySenha,
  kEdPassword,
};

// TfrmMsgService's controls.
enum ControleMsgService : int { kEvGauge1 = 300, kMemo3, kBtnFecharMsg };

// TfrmAutenticaUsuarioWindows, the network credentials dialog, and its controls.
inline constexpr const wchar_t* kClasseCredenciais = L"TfrmAutenticaUsuarioWindows";
enum ControleCredenciais : int { kEdUsrRede = 500, kMkUsrSenhaRede, kBtnSalva, kBtnSairCredenciais };

// The tray menu's items.
enum ItemBandeja : int { kMenuAbrir = 400, kMenuFinalizar };

}  // namespace kova::win
