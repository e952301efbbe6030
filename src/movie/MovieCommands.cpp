// The menu commands of the music list and of the slideshow's fitting.
#include "app/App.h"
#include "framework/core/Errors.h"
#include "movie/AdjustTime.h"
#include "movie/Fitting.h"
#include "movie/MusicList.h"

bool App::InsererMusique_Action() {
  Module1::Importer_Musique();
  return true;
}

bool App::AjusterlongueurdudiaporamaAuneduree_Action() {
  AdjustTime::instance().ShowModal();
  return true;
}

bool App::AjusterlongueurdudiaporamaAlamusique_Action() {
  try {
    Module1::Adjust2music();
  } catch (const fw::NilObjectException&) {
    // A music file that cannot be found ends the fit before any photo changed, silently.
  }
  return true;
}
