#pragma once
// Every text the engine shows when it stops or rejects something, and the
// captions of its message boxes, each written once. The engine shows them
// from here; the checker and author mode quote them from here, so that a
// quote cannot drift from what the engine says. French as the engine has
// always spoken, except the music player's English. "%s" stands for a
// file name, keyword or word (formatMessage).

// Captions.
constexpr const char* kFatalCaption = "FATAL ERROR";
constexpr const char* kParameterErrorCaption = "Erreur!!!!";
constexpr const char* kSettingsErrorCaption = "ERREUR";

// Engine.ini (exit code 1).
constexpr const char* kSettingsMissingFormat = "Fichier %s introuvable!!";
constexpr const char* kSettingsInvalidFormat = "Fichier %s non valide!! vérifier les noms de section";

// Opening a demo.
constexpr const char* kCannotLoadFileFormat = "Impossible de charger le fichier %s";
constexpr const char* kScriptNotFoundMessage = "Script non trouvé!!";
constexpr const char* kScriptInvalidMessage = "Script non valide!!";
// Loading a demo needs more memory than there is, or than the surfaces may
// take together: fatal, like every other failure while loading.
constexpr const char* kOutOfMemoryMessage = "Mémoire insuffisante pour charger la démo!!";

// Declarations and wiring of the script.
constexpr const char* kUnknownBoxTypeFormat = "[VLM_FX_Generator] : Type de FXBOX inconnu!! : %s";
constexpr const char* kUnknownFunctionTypeFormat = "[VLM_Fonction] : Type de fonction inconnue!! : %s";
constexpr const char* kUndefinedBoxFormat = "variable de type FXBOX non définie : %s";
constexpr const char* kUndefinedOutputFormat = "[CABLAGE] : Surface de sortie non définie : %s";

// Surfaces, height maps, boxes and functions.
constexpr const char* kBadSurfaceSizeMessage = "TAILLE DE LA SURFACE NON VALIDE";
constexpr const char* kHeightMapNotFoundMessage = "FICHIER NON TROUVE";
constexpr const char* kFaderModeInvalidMessage = "VLM_BoxFader MODE non valide!!";
constexpr const char* kSpriteModeInvalidMessage = "VLM_BoxSprite MODE non valide!!";
constexpr const char* kTrackerInvalidMessage = "VLM_FnctTracker non valide!!";

// The object loader's messages, printed on standard error with their
// trailing blanks and line ends as they stand.
constexpr const char* kObjectNotOpenedFormat = "ca chie! -> impossible d'ouvrir le fichier: %s \n";
constexpr const char* kObjectReadErrorFormat = "read error: ca chie a la lecture de :%s";
constexpr const char* kObjectNoMemoryFormat = "no enough memory!! for loading: %s";

// The music player.
constexpr const char* kNoSoundSystemMessage = "Can't initialize digital sound system";
constexpr const char* kCannotLoadMusicMessage = "Can't load music";
constexpr const char* kCannotPlayMusicMessage = "Can't play music";
constexpr const char* kCannotCreateStreamMessage = "Can't create stream";
constexpr const char* kCannotPlayStreamMessage = "Can't play stream";

// The display (with their line ends, as they have always been shown).
constexpr const char* kNoDisplayMessage = "impossible de poser le ddraw!!\n";
constexpr const char* kNoFullScreenMessage = "impossible de poser le fullscreen!!\n";
constexpr const char* kNoCooperativeLevelMessage = "impossible de poser le SetCooperativeLevel!!\n";
constexpr const char* kNoDisplaySurfaceMessage = "impossible de poser le CreateSurface!!\n";
constexpr const char* kNeed32BitDesktopMessage = "Configurez l'affichage du Bureau en une résolution 32 Bits";
