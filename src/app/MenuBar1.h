// The menu bar: Fichier, Edition, Outils and Affichage.
#pragma once

#include <memory>

#include "framework/ui/MenuItem.h"

class MenuBar1 : public fw::MenuBar {
 public:
  // The one menu bar of the program, built with its four menus on the first call.
  static MenuBar1& instance();
  // Drops the menu bar (program shutdown); a later instance() builds a new one.
  static void release();

  // Builders, one per menu, in the order the menus stand in the bar.
  void Untitled0();  // Fichier
  void Untitled1();  // Edition
  void Untitled2();  // Outils
  void Untitled3();  // Affichage

 private:
  MenuBar1();
};

// The paste item of the application's menu bar (copy and cut enable it).
fw::MenuItemPtr EditionColler();
