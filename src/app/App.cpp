/*
 * Brings the program up and routes every menu command. Main() runs the start-up steps in order: it
 * creates the App with its menu bar, binds each entry of kCommands to the menu item of the same
 * name, creates the main window and enters the event loop, then tears everything down. Each
 * binding is a lambda that calls the App member through its member pointer. Commands marked Waits
 * are swallowed while PhotoList::LongCommand reports a long command running. Most photo-list
 * handlers only forward to the PhotoList function of the same name and report the command as
 * handled.
 */
#include "app/App.h"

#include <stdexcept>

#include "app/AppPictures.h"
#include "app/Apropos.h"
#include "app/FontManager.h"
#include "app/MenuBar1.h"
#include "app/Module1.h"
#include "framework/core/StandardFolders.h"
#include "mainwindow/Window1.h"
#include "movie/Tables.h"
#include "photolist/PhotoList.h"

// The arguments go straight to the framework application; App adds no state of its own.
App::App(int& argc, char** argv) : fw::Application(argc, argv) {}

// Narrows the framework's current application to App. When there is none, or it is some other
// Application type, dynamic_cast yields null and a std::logic_error is thrown, so callers never
// get a null reference.
App& App::instance() {
  App* app = dynamic_cast<App*>(fw::Application::Instance());
  if (!app) throw std::logic_error("the application object is not running");
  return *app;
}

void App::Event_Open() {
  // What runs that were killed left behind (their temporary folders, a settings file half
  // written) goes; what another instance running now holds stays.
  fw::RemoveLeftoversOfKilledRuns();
  // Every program run from here on (the main window's encoder listing first) goes to the log.
  Module1::TraceExternalCommands();
  Module1::smpte_init();
  // Every window shows the program's own icon in its title bar and in the task bar.
  fw::Application::SetIcon(appleicon128x128());
}

namespace {
// Short aliases, so the last column of the table below reads as Runs or Waits.
constexpr App::WhileLong Runs = App::WhileLong::Runs;
constexpr App::WhileLong Waits = App::WhileLong::Waits;
}  // namespace

// Entries are bound in this order, and each itemName is passed to AddMenuHandler as the menu
// item's name. It must therefore match an entry name in MenuBar1's tables, accents included, even
// where the method name drops them. With bound 40, fewer initializers would leave null entries
// that ApplicationAddMenuHandlers still binds. Example: FichierAproposMaravel is Runs, so the
// About box opens during an import, while FichierSauver is Waits and does nothing then.
const App::Command App::kCommands[40] = {
    {"ImportationAutomatique", &App::ImportationAutomatique_Action, Waits},
    {"ImportationDossier", &App::ImportationDossier_Action, Waits},
    {"ImportationFichier", &App::ImportationFichier_Action, Waits},
    {"EditionToutsupprimer", &App::EditionToutsupprimer_Action, Waits},
    {"EditionToutdeselectionner", &App::EditionToutdeselectionner_Action, Waits},
    {"EditionToutselectionner", &App::EditionToutselectionner_Action, Waits},
    {"EditionSupprimer", &App::EditionSupprimer_Action, Waits},
    {"FichierAproposMaravel", &App::FichierAproposMaravel_Action, Runs},
    {"AffichageGrand", &App::AffichageGrand_Action, Runs},
    {"AffichageMoyen", &App::AffichageMoyen_Action, Runs},
    {"Affichagepetit", &App::Affichagepetit_Action, Runs},
    {"AffichageAugmenter", &App::AffichageAugmenter_Action, Runs},
    {"AffichageDiminuer", &App::AffichageDiminuer_Action, Runs},
    {"EditionDescendre", &App::EditionDescendre_Action, Waits},
    {"EditionEndernier", &App::EditionEndernier_Action, Waits},
    {"EditionEnpremier", &App::EditionEnpremier_Action, Waits},
    {"EditionMonter", &App::EditionMonter_Action, Waits},
    {"FichierSauver", &App::FichierSauver_Action, Waits},
    {"FichierOuvrir", &App::FichierOuvrir_Action, Waits},
    {"InsérerFonddecouleur", &App::InsererFonddecouleur_Action, Waits},
    {"InsérerMusique", &App::InsererMusique_Action, Waits},
    {"FichierNouveau", &App::FichierNouveau_Action, Waits},
    {"TrierDatecréation", &App::TrierDatecreation_Action, Waits},
    {"TrierEvénement", &App::TrierEvenement_Action, Waits},
    {"TrierLieu", &App::TrierLieu_Action, Waits},
    {"TrierNom", &App::TrierNom_Action, Waits},
    {"TrierSélectionné", &App::TrierSelectionne_Action, Waits},
    {"EditionInverserSélection", &App::EditionInverserSelection_Action, Waits},
    {"AllerDateprécédente", &App::AllerDateprecedente_Action, Runs},
    {"AllerDatesuivante", &App::AllerDatesuivante_Action, Runs},
    {"AllerversEvénementprécédent", &App::AllerversEvenementprecedent_Action, Runs},
    {"AllerversEvénementsuivant", &App::AllerversEvenementsuivant_Action, Runs},
    {"AllerversLieuprécédent", &App::AllerversLieuprecedent_Action, Runs},
    {"AllerversLieusuivant", &App::AllerversLieusuivant_Action, Runs},
    {"FichierPréférences", &App::FichierPreferences_Action, Runs},
    {"EditionCopie", &App::EditionCopie_Action, Runs},
    {"EditionColler", &App::EditionColler_Action, Waits},
    {"EditionCouper", &App::EditionCouper_Action, Waits},
    {"AjusterlongueurdudiaporamaAunedurée", &App::AjusterlongueurdudiaporamaAuneduree_Action, Waits},
    {"AjusterlongueurdudiaporamaAlamusique", &App::AjusterlongueurdudiaporamaAlamusique_Action, Waits},
};

// ---------------------------------------------------------------- commands of the shell

bool App::FichierAproposMaravel_Action() {
  // Modal: the call returns only once the About box is closed. instance() reuses an About window
  // that exists or creates one.
  Apropos::instance().ShowModal();
  return true;
}

// ---------------------------------------------------------------- commands of the photo list

bool App::ImportationAutomatique_Action() {
  // The import handlers hand off to Module1 and report the command as handled whatever the import
  // did.
  Module1::import_auto();
  return true;
}
bool App::ImportationDossier_Action() {
  Module1::import_dir();
  return true;
}
bool App::ImportationFichier_Action() {
  Module1::import_file();
  return true;
}
bool App::EditionToutsupprimer_Action() {
  // The true returned means the command was handled, not that the list changed; the same holds for
  // every forwarding handler below.
  PhotoList::EditionToutsupprimer();
  return true;
}
bool App::EditionToutdeselectionner_Action() {
  PhotoList::EditionToutdeselectionner();
  return true;
}
bool App::EditionToutselectionner_Action() {
  PhotoList::EditionToutselectionner();
  return true;
}
bool App::EditionSupprimer_Action() {
  PhotoList::EditionSupprimer();
  return true;
}
bool App::AffichageGrand_Action() {
  PhotoList::AffichageGrand();
  return true;
}
bool App::AffichageMoyen_Action() {
  PhotoList::AffichageMoyen();
  return true;
}
bool App::Affichagepetit_Action() {
  PhotoList::Affichagepetit();
  return true;
}
bool App::AffichageAugmenter_Action() {
  PhotoList::AffichageAugmenter();
  return true;
}
bool App::AffichageDiminuer_Action() {
  PhotoList::AffichageDiminuer();
  return true;
}
bool App::EditionDescendre_Action() {
  PhotoList::EditionDescendre();
  return true;
}
bool App::EditionEndernier_Action() {
  PhotoList::EditionEndernier();
  return true;
}
bool App::EditionEnpremier_Action() {
  PhotoList::EditionEnpremier();
  return true;
}
bool App::EditionMonter_Action() {
  PhotoList::EditionMonter();
  return true;
}
bool App::InsererFonddecouleur_Action() {
  PhotoList::InsererFonddecouleur();
  return true;
}
bool App::TrierDatecreation_Action() {
  PhotoList::TrierDatecreation();
  return true;
}
bool App::TrierEvenement_Action() {
  PhotoList::TrierEvenement();
  return true;
}
bool App::TrierLieu_Action() {
  PhotoList::TrierLieu();
  return true;
}
bool App::TrierNom_Action() {
  PhotoList::TrierNom();
  return true;
}
bool App::TrierSelectionne_Action() {
  PhotoList::TrierSelectionne();
  return true;
}
bool App::EditionInverserSelection_Action() {
  PhotoList::EditionInverserSelection();
  return true;
}
bool App::AllerDateprecedente_Action() {
  PhotoList::AllerDateprecedente();
  return true;
}
bool App::AllerDatesuivante_Action() {
  PhotoList::AllerDatesuivante();
  return true;
}
bool App::AllerversEvenementprecedent_Action() {
  PhotoList::AllerversEvenementprecedent();
  return true;
}
bool App::AllerversEvenementsuivant_Action() {
  PhotoList::AllerversEvenementsuivant();
  return true;
}
bool App::AllerversLieuprecedent_Action() {
  PhotoList::AllerversLieuprecedent();
  return true;
}
bool App::AllerversLieusuivant_Action() {
  PhotoList::AllerversLieusuivant();
  return true;
}
bool App::EditionCopie_Action() {
  PhotoList::EditionCopie();
  return true;
}
bool App::EditionColler_Action() {
  PhotoList::EditionColler();
  return true;
}
bool App::EditionCouper_Action() {
  PhotoList::EditionCouper();
  return true;
}

// The commands of movie assembly and the music list are in movie/MovieCommands.cpp, those of
// the project files and the preferences in persist/ProjectCommands.cpp.

// ---------------------------------------------------------------- start-up

void initialize() { Module1::InitModuleState(); }

void InitFileTypes() {
  // The program registers no file types of its own.
}

// The App is created on the heap and owned by Main(), which deletes it after finalize().
// MenuBar1::instance() builds all four menus on its first call, so the bar is in place before
// ApplicationAddMenuHandlers binds item names.
App& NewAppInstance(int& argc, char** argv) {
  App* app = new App(argc, argv);
  app->SetMenuBar(&MenuBar1::instance());
  return *app;
}

void ApplicationAddMenuHandlers(App& app) {
  // app is captured by reference, so the App must outlive every handler bound here.
  for (const App::Command& c : App::kCommands) {
    auto handler = c.handler;
    // Runs or Waits is read once, at binding, so each lambda holds a plain bool.
    const bool waits = c.whileLong == App::WhileLong::Waits;
    app.AddMenuHandler(c.itemName, [&app, handler, waits] {
      // Handled, and nothing done: the running command keeps the lists and the project as they are.
      if (waits && PhotoList::LongCommand::Running()) return true;
      // Calling through the member pointer dispatches virtually, so an override in a class derived
      // from App runs instead of the handler here.
      return (app.*handler)();
    });
  }
}

void MakeDefaultView() {
  // The layer keeps the window; its open event follows the application's, when the loop starts.
  Window1::instance();
}

// Releases what the run built up: cached pictures, the menu bar singleton, Module1's state and the
// font lists. Main() calls it before deleting the App, whether Run() returned or a step threw.
void finalize() {
  ReleaseAppPictures();
  MenuBar1::release();
  Module1::ReleaseModuleState();
  FontManager::ReleaseFonts();
}

// Returns Run()'s status, or 1 when any step from file types to the end of the loop throws. The
// exception is handed to ReportException under the label start-up.
int Main(int& argc, char** argv) {
  initialize();
  int status = 0;
  // Stays null until NewAppInstance succeeds, so deleting it below does nothing when construction
  // threw.
  App* app = nullptr;
  try {
    InitFileTypes();
    app = &NewAppInstance(argc, argv);
    ApplicationAddMenuHandlers(*app);
    MakeDefaultView();
    // Returns the event loop's exit status when the program quits.
    status = app->Run();
  } catch (...) {
    fw::Application::ReportException("start-up", std::current_exception());
    status = 1;
  }
  // The menus go while the toolkit is still up; deleting the application object then closes
  // the windows and the toolkit.
  finalize();
  delete app;
  return status;
}
