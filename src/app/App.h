// The application object: start-up, the application's open event and every menu command.
#pragma once

#include "framework/ui/Application.h"

class MenuBar1;

// Every menu command arrives at one handler of this class, named after the menu item that runs
// it. Each handler does its command and returns true (the command is handled). The handlers are
// virtual and bound through member pointers, so a derived class sees every command.
class App : public fw::Application {
 public:
  App(int& argc, char** argv);

  // The registered application object. Every part of the program reaches it through here.
  static App& instance();

  // The application's open event: builds the transition and frame-size tables, which the main
  // window's opening needs.
  void Event_Open() override;

  virtual bool ImportationAutomatique_Action();
  virtual bool ImportationDossier_Action();
  virtual bool ImportationFichier_Action();
  virtual bool EditionToutsupprimer_Action();
  virtual bool EditionToutdeselectionner_Action();
  virtual bool EditionToutselectionner_Action();
  virtual bool EditionSupprimer_Action();
  virtual bool FichierAproposMaravel_Action();
  virtual bool AffichageGrand_Action();
  virtual bool AffichageMoyen_Action();
  virtual bool Affichagepetit_Action();
  virtual bool AffichageAugmenter_Action();
  virtual bool AffichageDiminuer_Action();
  virtual bool EditionDescendre_Action();
  virtual bool EditionEndernier_Action();
  virtual bool EditionEnpremier_Action();
  virtual bool EditionMonter_Action();
  virtual bool FichierSauver_Action();
  virtual bool FichierOuvrir_Action();
  virtual bool InsererFonddecouleur_Action();
  virtual bool InsererMusique_Action();
  virtual bool FichierNouveau_Action();
  virtual bool TrierDatecreation_Action();
  virtual bool TrierEvenement_Action();
  virtual bool TrierLieu_Action();
  virtual bool TrierNom_Action();
  virtual bool TrierSelectionne_Action();
  virtual bool EditionInverserSelection_Action();
  virtual bool AllerDateprecedente_Action();
  virtual bool AllerDatesuivante_Action();
  virtual bool AllerversEvenementprecedent_Action();
  virtual bool AllerversEvenementsuivant_Action();
  virtual bool AllerversLieuprecedent_Action();
  virtual bool AllerversLieusuivant_Action();
  virtual bool FichierPreferences_Action();
  virtual bool EditionCopie_Action();
  virtual bool EditionColler_Action();
  virtual bool EditionCouper_Action();
  virtual bool AjusterlongueurdudiaporamaAuneduree_Action();
  virtual bool AjusterlongueurdudiaporamaAlamusique_Action();

  // Item name and handler of every menu command, in the order they are bound, and whether the
  // command may run while a long command (an import, a build, an export, a copy, a fit) is
  // held. Those that change the photo or music list, import, touch the project or start another
  // long command wait: chosen meanwhile, they do nothing.
  enum class WhileLong { Runs, Waits };
  struct Command {
    const char* itemName;
    bool (App::*handler)();
    WhileLong whileLong;
  };
  static const Command kCommands[40];
};

// Start-up, in order. Main() runs them all and returns the exit status; the steps are separate
// so that tests can bring the application up the same way without entering the event loop.
void initialize();
void InitFileTypes();
App& NewAppInstance(int& argc, char** argv);
void ApplicationAddMenuHandlers(App& app);
void MakeDefaultView();
void finalize();
int Main(int& argc, char** argv);
