// The main window's controls. Places are window coordinates; the rows of each tab run from top
// to bottom with their labels in a left column, as the window has always been arranged.
#include "mainwindow/Inventory.h"

#include <map>

namespace mainwindow {

namespace {

using E = Event;
using K = Kind;

// Output tab pages (TabPanel2 at 15,360, 387 x 285): labels at x 32, fields at x 155, the
// command button 67 x 80 at the top right.
constexpr int kOutLabelX = 32;
// Output labels are 120 wide at x 32 and end at 152, so fields at x 155 start 3 points after them.
constexpr int kOutFieldX = 155;
// A 67-wide button at x 323 ends at 390, 12 points inside TabPanel2's right edge at 15 + 387 =
// 402. Its top at 392 is 32 below the panel's top at 360. The Copier, Quicktime, Exporter and
// DVD-Vidéo command buttons all use this spot.
constexpr int kOutButtonX = 323;
constexpr int kOutButtonY = 392;

// Builds every row once, for Inventory(). Designated initializers must name ControlDesign's
// members in their declared order, and members left out keep their defaults. Each parent row comes
// before the rows that name it, because BuildControl finds a parent among controls already made.
std::vector<ControlDesign> Build() {
  std::vector<ControlDesign> v;
  // 142 is the count of rows below (positions 1 to 142), so the vector never reallocates while it
  // fills.
  v.reserve(142);

  // --- Import group across the top, then the photo list, the progress bar and the panel.
  v.push_back({.position = 1, .name = "GroupBox1", .kind = K::GroupBox, .left = 15, .top = 10, .width = 730,
               .height = 59, .text = "Importer des fichiers"});
  // Children of a group box use window coordinates too. Left 27 lies 12 points inside GroupBox1's
  // left edge at 15.
  v.push_back({.position = 2, .name = "BevelButton2", .kind = K::BevelButton, .parent = "GroupBox1", .left = 27,
               .top = 33, .width = 150, .height = 26, .text = "Importation dossier", .events = {E::Action}});
  // Table order is not Tab order once OrderFocusByPlace runs. Across this row go the label at
  // 186..318, this popup at 322..402, then BevelButton1 at 420 and BevelButton3 at 582.
  v.push_back({.position = 3, .name = "PopupMenu1", .kind = K::PopupMenu, .parent = "GroupBox1", .left = 322,
               .top = 34, .width = 80, .height = 24, .rows = {"Auto", "JPG", "PNG", "BMP"}, .listIndex = 0});
  v.push_back({.position = 4, .name = "StaticText1", .kind = K::StaticText, .parent = "GroupBox1", .left = 186,
               .top = 36, .width = 132, .height = 20, .text = "avec type de fichier"});
  v.push_back({.position = 5, .name = "BevelButton3", .kind = K::BevelButton, .parent = "GroupBox1", .left = 582,
               .top = 33, .width = 150, .height = 26, .text = "Importation auto", .events = {E::Action}});
  v.push_back({.position = 6, .name = "BevelButton1", .kind = K::BevelButton, .parent = "GroupBox1", .left = 420,
               .top = 33, .width = 150, .height = 26, .text = "Importation fichier", .events = {E::Action}});
  // A row height of 64 is set on this list, the only row here with a positive height. The list
  // ends at 77 + 279 = 356, 4 points above TabPanel2 at 360.
  v.push_back({.position = 7, .name = "Listbox1", .kind = K::ListBox, .left = 15, .top = 77, .width = 387,
               .height = 279, .columns = 1, .rowHeight = 64, .dragReorder = true, .gridLines = true,
               .horizontalScroll = true,
               .events = {E::CellTextPaint, E::DoubleClick, E::Change, E::MouseDown, E::ConstructContextualMenu,
                          E::ContextualMenuAction}});
  // Made hidden. It lies below TabPanel2, whose bottom is at 360 + 285 = 645. Its span of 15 to
  // 755 matches the right edge of TabPanel1 (414 + 341).
  v.push_back({.position = 8, .name = "ProgressBar1", .kind = K::ProgressBar, .left = 15, .top = 651, .width = 740,
               .height = 20, .maximum = 100, .value = 0, .visible = false});
  // Its five captions are the pages that tab 1 to 5 name in the rows that follow. The panel itself
  // is made disabled.
  v.push_back({.position = 9, .name = "TabPanel1", .kind = K::TabPanel, .left = 414, .top = 69, .width = 341,
               .height = 287, .rows = {"Général", "Transformation", "Effets", "Titrage", "Exif"},
               .enabled = false, .smallTabs = true});

  // Tab 5 "Exif".
  v.push_back({.position = 10, .name = "Listbox2", .kind = K::ListBox, .parent = "TabPanel1", .tab = 5, .left = 424,
               .top = 102, .width = 321, .height = 244, .columns = 2, .rowHeight = -1});

  // Tab 1 "Général": labels at x 424, fields at x 538 (the swatch's column).
  v.push_back({.position = 11, .name = "EditField1", .kind = K::EditField, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 210, .width = 100, .height = 22,
               .events = {E::KeyDown, E::LostFocus, E::GotFocus, E::TextChange}});
  // The Nom and Emplacement fields are read-only. At 538 + 207 = 745 they end 10 points inside
  // TabPanel1's right edge at 755.
  v.push_back({.position = 12, .name = "EditField2", .kind = K::EditField, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 102, .width = 207, .height = 22, .readOnly = true});
  v.push_back({.position = 13, .name = "EditField3", .kind = K::EditField, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 130, .width = 207, .height = 22, .readOnly = true});
  // Labels sit one point below their field so that their middles match. This label's middle is 103
  // + 10 = 113 and EditField2's is 102 + 11 = 113, so OrderFocusByPlace counts them as one row.
  v.push_back({.position = 14, .name = "StaticText2", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 103, .width = 110, .height = 20, .text = "Nom"});
  v.push_back({.position = 15, .name = "StaticText3", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 131, .width = 110, .height = 20, .text = "Emplacement"});
  v.push_back({.position = 16, .name = "StaticText4", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 211, .width = 110, .height = 20, .text = "Durée"});
  // Holds no design text. It sits in the field column on the Dimensions row at 158, and
  // StaticText8 does the same on the Date de création row at 184.
  v.push_back({.position = 17, .name = "StaticText5", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 158, .width = 207, .height = 20, .text = ""});
  v.push_back({.position = 18, .name = "StaticText6", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 158, .width = 110, .height = 20, .text = "Dimensions"});
  v.push_back({.position = 19, .name = "StaticText7", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 184, .width = 110, .height = 20, .text = "Date de création"});
  v.push_back({.position = 20, .name = "StaticText8", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 184, .width = 207, .height = 20, .text = ""});
  // A 39 x 22 custom button in the field column, on the Couleur de fond row (middles 248 and 248).
  v.push_back({.position = 21, .name = "CustomButton1", .kind = K::CustomButton, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 237, .width = 39, .height = 22, .events = {E::MouseDown}});
  v.push_back({.position = 22, .name = "StaticText9", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 238, .width = 110, .height = 20, .text = "Couleur de fond"});

  // Tab 3 "Effets".
  v.push_back({.position = 23, .name = "PopupMenu2", .kind = K::PopupMenu, .parent = "TabPanel1", .tab = 3,
               .left = 508, .top = 100, .width = 112, .height = 24, .listIndex = 0,
               .helpTag = "Catégorie de transition", .events = {E::Change}});
  // 508 + 112 = 620 ends PopupMenu2 4 points before this popup. Both carry a help tag, shown only
  // because helpTag is not empty.
  v.push_back({.position = 24, .name = "PopupMenu3", .kind = K::PopupMenu, .parent = "TabPanel1", .tab = 3,
               .left = 624, .top = 100, .width = 121, .height = 24, .listIndex = 0, .helpTag = "Type de transition",
               .events = {E::Change}});
  v.push_back({.position = 25, .name = "StaticText11", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 102, .width = 80, .height = 20, .text = "Transition"});
  // On Effets the labels are 80 wide (424 to 504), so fields start at 508.
  v.push_back({.position = 26, .name = "EditField5", .kind = K::EditField, .parent = "TabPanel1", .tab = 3,
               .left = 508, .top = 130, .width = 100, .height = 22,
               .events = {E::GotFocus, E::LostFocus, E::KeyDown, E::TextChange}});
  v.push_back({.position = 27, .name = "StaticText12", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 131, .width = 80, .height = 20, .text = "Durée"});
  // Grayscale on the left (424..574) and CheckBox5 at 624 share the top 158 row.
  v.push_back({.position = 28, .name = "CheckBox1", .kind = K::CheckBox, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 158, .width = 150, .height = 20, .text = "Niveau de gris", .events = {E::Action}});
  // The two flip boxes stand beside the Retourner label at 182: 508..620 and 624..748.
  v.push_back({.position = 29, .name = "CheckBox2", .kind = K::CheckBox, .parent = "TabPanel1", .tab = 3,
               .left = 508, .top = 182, .width = 112, .height = 20, .text = "Verticalement", .events = {E::Action}});
  v.push_back({.position = 30, .name = "CheckBox3", .kind = K::CheckBox, .parent = "TabPanel1", .tab = 3,
               .left = 624, .top = 182, .width = 124, .height = 20, .text = "Horizontalement",
               .events = {E::Action}});
  v.push_back({.position = 31, .name = "StaticText13", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 182, .width = 80, .height = 20, .text = "Retourner"});
  // CheckBox4 (middle 215), Slider8 at 520 (middle 215) and CustomButton2 at 695 (middle 214) make
  // one row. Slider8 ends at 685, 10 points before the button.
  v.push_back({.position = 32, .name = "CheckBox4", .kind = K::CheckBox, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 205, .width = 90, .height = 20, .text = "Encadrer", .events = {E::Action}});
  v.push_back({.position = 33, .name = "CheckBox5", .kind = K::CheckBox, .parent = "TabPanel1", .tab = 3,
               .left = 624, .top = 158, .width = 124, .height = 20, .text = "Inverser", .events = {E::Action}});
  v.push_back({.position = 34, .name = "CustomButton2", .kind = K::CustomButton, .parent = "TabPanel1", .tab = 3,
               .left = 695, .top = 203, .width = 39, .height = 22, .events = {E::MouseDown}});
  // Slider5 to Slider7 share the range 0..255, start at 0, and step by 1 and 20. They sit at tops
  // 236, 264 and 292, 28 points apart, each beside the label one point lower.
  v.push_back({.position = 35, .name = "Slider5", .kind = K::Slider, .parent = "TabPanel1", .tab = 3, .left = 508,
               .top = 236, .width = 237, .height = 22, .minimum = 0, .maximum = 255, .value = 0, .lineStep = 1,
               .pageStep = 20, .events = {E::ValueChanged}});
  v.push_back({.position = 36, .name = "StaticText46", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 237, .width = 80, .height = 20, .text = "Exposition"});
  v.push_back({.position = 37, .name = "StaticText47", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 265, .width = 80, .height = 20, .text = "Luminosité"});
  v.push_back({.position = 38, .name = "Slider6", .kind = K::Slider, .parent = "TabPanel1", .tab = 3, .left = 508,
               .top = 264, .width = 237, .height = 22, .minimum = 0, .maximum = 255, .value = 0, .lineStep = 1,
               .pageStep = 20, .events = {E::ValueChanged}});
  // Ends at 292 + 22 = 314, inside TabPanel1's bottom at 69 + 287 = 356.
  v.push_back({.position = 39, .name = "Slider7", .kind = K::Slider, .parent = "TabPanel1", .tab = 3, .left = 508,
               .top = 292, .width = 237, .height = 22, .minimum = 0, .maximum = 255, .value = 0, .lineStep = 1,
               .pageStep = 20, .events = {E::ValueChanged}});
  v.push_back({.position = 40, .name = "StaticText48", .kind = K::StaticText, .parent = "TabPanel1", .tab = 3,
               .left = 424, .top = 293, .width = 80, .height = 20, .text = "Contraste"});
  // A shorter range, 0..100, on the Encadrer row.
  v.push_back({.position = 41, .name = "Slider8", .kind = K::Slider, .parent = "TabPanel1", .tab = 3, .left = 520,
               .top = 204, .width = 165, .height = 22, .minimum = 0, .maximum = 100, .value = 0, .lineStep = 1,
               .pageStep = 20, .events = {E::ValueChanged}});

  // Tab 4 "Titrage".
  v.push_back({.position = 42, .name = "Listbox4", .kind = K::ListBox, .parent = "TabPanel1", .tab = 4, .left = 424,
               .top = 102, .width = 321, .height = 204, .columns = 1, .rowHeight = -1, .events = {E::DoubleClick}});
  // Three 100-wide buttons at 424, 535 and 645 end at 745. Their top 314 is 8 points under
  // Listbox4, which ends at 102 + 204 = 306.
  v.push_back({.position = 43, .name = "BevelButton14", .kind = K::BevelButton, .parent = "TabPanel1", .tab = 4,
               .left = 424, .top = 314, .width = 100, .height = 26, .text = "Ajouter", .events = {E::Action}});
  v.push_back({.position = 44, .name = "BevelButton15", .kind = K::BevelButton, .parent = "TabPanel1", .tab = 4,
               .left = 535, .top = 314, .width = 100, .height = 26, .text = "Editer", .events = {E::Action}});
  v.push_back({.position = 45, .name = "BevelButton16", .kind = K::BevelButton, .parent = "TabPanel1", .tab = 4,
               .left = 645, .top = 314, .width = 100, .height = 26, .text = "Supprimer", .events = {E::Action}});

  // Tab 1 "Général", continued: event and place.
  v.push_back({.position = 46, .name = "ComboBox1", .kind = K::ComboBox, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 266, .width = 207, .height = 24, .listIndex = 0, .autoComplete = true,
               .events = {E::Change, E::KeyDown, E::LostFocus}});
  // The label at 268 (middle 278) pairs with ComboBox1 at 266 (middle 278).
  v.push_back({.position = 47, .name = "StaticText40", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 268, .width = 110, .height = 20, .text = "Evénement"});
  // Unlike ComboBox1, auto-complete is off. BuildControl sets it before adding any rows.
  v.push_back({.position = 48, .name = "ComboBox2", .kind = K::ComboBox, .parent = "TabPanel1", .tab = 1,
               .left = 538, .top = 296, .width = 207, .height = 24, .listIndex = 0, .autoComplete = false,
               .events = {E::LostFocus, E::KeyDown, E::Change}});
  v.push_back({.position = 49, .name = "StaticText41", .kind = K::StaticText, .parent = "TabPanel1", .tab = 1,
               .left = 424, .top = 298, .width = 110, .height = 20, .text = "Lieu"});

  // Tab 2 "Transformation": rotation, cropping, zoom.
  v.push_back({.position = 50, .name = "BevelButton17", .kind = K::BevelButton, .parent = "TabPanel1", .tab = 2,
               .left = 690, .top = 100, .width = 22, .height = 22,
               .helpTag = "Rotation dans le sens des aiguilles", .icon = "rotate_cwmac", .events = {E::Action}});
  // Covers 0..359 and starts at 359. Arrow steps move 45 and page steps 90, so four page steps
  // cross the range from 359 down to 0.
  v.push_back({.position = 51, .name = "Slider9", .kind = K::Slider, .parent = "TabPanel1", .tab = 2, .left = 508,
               .top = 100, .width = 170, .height = 22, .minimum = 0, .maximum = 359, .value = 359, .lineStep = 45,
               .pageStep = 90, .events = {E::ValueChanged}});
  v.push_back({.position = 52, .name = "StaticText31", .kind = K::StaticText, .parent = "TabPanel1", .tab = 2,
               .left = 424, .top = 101, .width = 80, .height = 20, .text = "Rotation"});
  // 30 wide at 493, its middle is 508, the slider's left edge. It sits at 100 + 22 = 122, right
  // under the slider.
  v.push_back({.position = 53, .name = "StaticText52", .kind = K::StaticText, .parent = "TabPanel1", .tab = 2,
               .left = 493, .top = 122, .width = 30, .height = 16, .text = "0°", .textSize = 8, .alignment = 1});
  // BevelButton17 ends at 690 + 22 = 712, and this button follows 6 points later, ending at 740.
  v.push_back({.position = 54, .name = "BevelButton5", .kind = K::BevelButton, .parent = "TabPanel1", .tab = 2,
               .left = 718, .top = 100, .width = 22, .height = 22,
               .helpTag = "Rotation dans le sens inverse des aiguilles", .icon = "rotate_ccwmac",
               .events = {E::Action}});
  // 40 wide at 658, its middle is 678, the slider's right edge (508 + 170).
  v.push_back({.position = 55, .name = "StaticText49", .kind = K::StaticText, .parent = "TabPanel1", .tab = 2,
               .left = 658, .top = 122, .width = 40, .height = 16, .text = "359°", .textSize = 8, .alignment = 1});
  // Spans 142..266, which holds the four crop rows at 164, 188, 212 and 236.
  v.push_back({.position = 56, .name = "GroupBox6", .kind = K::GroupBox, .parent = "TabPanel1", .tab = 2, .left = 424,
               .top = 142, .width = 321, .height = 124, .text = "Recadrage"});
  // The crop rows: "Gauche" beside the slider that crops the left side, "Droite" beside the one
  // that crops the right side.
  v.push_back({.position = 57, .name = "Slider11", .kind = K::Slider, .parent = "GroupBox6", .tab = 2, .left = 500,
               .top = 188, .width = 235, .height = 22, .minimum = 0, .maximum = 99, .value = 0, .lineStep = 10,
               .pageStep = 10, .events = {E::ValueChanged}});
  // The crop rows carry tab 2, but their parent is a group box, so BuildControl passes -1 and
  // leaves the tab unused.
  v.push_back({.position = 58, .name = "StaticText54", .kind = K::StaticText, .parent = "GroupBox6", .tab = 2,
               .left = 436, .top = 165, .width = 60, .height = 20, .text = "Gauche"});
  // Top 164 (middle 175) shares a row with Gauche at 165 (middle 175). Slider11 at 188 (middle
  // 199) shares one with Droite at 189.
  v.push_back({.position = 59, .name = "Slider10", .kind = K::Slider, .parent = "GroupBox6", .tab = 2, .left = 500,
               .top = 164, .width = 235, .height = 22, .minimum = 0, .maximum = 99, .value = 0, .lineStep = 10,
               .pageStep = 10, .events = {E::ValueChanged}});
  v.push_back({.position = 60, .name = "StaticText53", .kind = K::StaticText, .parent = "GroupBox6", .tab = 2,
               .left = 436, .top = 189, .width = 60, .height = 20, .text = "Droite"});
  // Crop sliders run 0..99 with steps of 10. Slider12 at 212 faces Haut at 213, and Slider13 at
  // 236 faces Bas at 237.
  v.push_back({.position = 61, .name = "Slider12", .kind = K::Slider, .parent = "GroupBox6", .tab = 2, .left = 500,
               .top = 212, .width = 235, .height = 22, .minimum = 0, .maximum = 99, .value = 0, .lineStep = 10,
               .pageStep = 10, .events = {E::ValueChanged}});
  v.push_back({.position = 62, .name = "StaticText55", .kind = K::StaticText, .parent = "GroupBox6", .tab = 2,
               .left = 436, .top = 213, .width = 60, .height = 20, .text = "Haut"});
  v.push_back({.position = 63, .name = "StaticText56", .kind = K::StaticText, .parent = "GroupBox6", .tab = 2,
               .left = 436, .top = 237, .width = 60, .height = 20, .text = "Bas"});
  v.push_back({.position = 64, .name = "Slider13", .kind = K::Slider, .parent = "GroupBox6", .tab = 2, .left = 500,
               .top = 236, .width = 235, .height = 22, .minimum = 0, .maximum = 99, .value = 0, .lineStep = 10,
               .pageStep = 10, .events = {E::ValueChanged}});
  // Covers 1..400 and starts at 100. It ends at 300, inside the panel's bottom at 356.
  v.push_back({.position = 65, .name = "Slider14", .kind = K::Slider, .parent = "TabPanel1", .tab = 2, .left = 508,
               .top = 278, .width = 237, .height = 22, .minimum = 1, .maximum = 400, .value = 100, .lineStep = 1,
               .pageStep = 20, .events = {E::ValueChanged}});
  v.push_back({.position = 66, .name = "StaticText59", .kind = K::StaticText, .parent = "TabPanel1", .tab = 2,
               .left = 424, .top = 279, .width = 80, .height = 20, .text = "Dimension"});

  // The window's timer, never started.
  v.push_back({.position = 67, .name = "Timer1", .kind = K::Timer, .timerMode = 0, .period = 100,
               .events = {E::Action}});

  // Preview group.
  v.push_back({.position = 68, .name = "GroupBox2", .kind = K::GroupBox, .left = 414, .top = 368, .width = 341,
               .height = 277, .text = "Visualisation"});
  // Inset in GroupBox2: 426 = 414 + 12, 394 = 368 + 26 and 317 = 341 - 24. Its bottom at 394 + 243
  // = 637 stays inside the group's bottom at 645.
  v.push_back({.position = 69, .name = "Canvas1", .kind = K::Canvas, .parent = "GroupBox2", .left = 426, .top = 394,
               .width = 317, .height = 243, .events = {E::MouseDown}});

  // --- Output tab panel.
  v.push_back({.position = 70, .name = "TabPanel2", .kind = K::TabPanel, .left = 15, .top = 360, .width = 387,
               .height = 285, .rows = {"Diaporama", "Copier", "Quicktime", "Exporter", "DVD-Vidéo"},
               .smallTabs = true});
  // TabPanel2's tab 3 becomes its page 2 (Quicktime). The button takes the shared output button
  // spot.
  v.push_back({.position = 71, .name = "BevelButton4", .kind = K::BevelButton, .parent = "TabPanel2", .tab = 3,
               .left = kOutButtonX, .top = kOutButtonY, .width = 67, .height = 80, .icon = "quicktime",
               .events = {E::Action}});

  // Tab 1 "Diaporama": "Video" on top, "Musique", then "Titre".
  v.push_back({.position = 72, .name = "GroupBox3", .kind = K::GroupBox, .parent = "TabPanel2", .tab = 1, .left = 25,
               .top = 478, .width = 367, .height = 92, .text = "Musique"});
  // 35 + 296 = 331, so the list ends 10 points before BevelButton7 at 341.
  v.push_back({.position = 73, .name = "Listbox3", .kind = K::ListBox, .parent = "GroupBox3", .tab = 1, .left = 35,
               .top = 500, .width = 296, .height = 62, .columns = 1, .rowHeight = -1, .dragReorder = true,
               .events = {E::DoubleClick, E::ConstructContextualMenu, E::ContextualMenuAction, E::MouseDown}});
  v.push_back({.position = 74, .name = "BevelButton7", .kind = K::BevelButton, .parent = "GroupBox3", .tab = 1,
               .left = 341, .top = 500, .width = 40, .height = 39, .icon = "cdaudio_mount", .events = {E::Action}});
  // Made after GroupBox3, yet it is placed above it (390..474 against 478..570). Tab order follows
  // the places, not this sequence.
  v.push_back({.position = 75, .name = "GroupBox4", .kind = K::GroupBox, .parent = "TabPanel2", .tab = 1, .left = 25,
               .top = 390, .width = 367, .height = 84, .text = "Video"});
  // 235 + 147 = 382 ends 10 points inside GroupBox4's right edge at 25 + 367 = 392. No rows are
  // given here.
  v.push_back({.position = 76, .name = "PopupMenu4", .kind = K::PopupMenu, .parent = "GroupBox4", .tab = 1,
               .left = 235, .top = 410, .width = 147, .height = 24, .listIndex = 0, .events = {E::Change}});
  // The height field at 176..226 sits to the right of the "x" at 163..175 and of video_width at
  // 110..160. Reading order is width, x, height, then the popup at 235.
  v.push_back({.position = 77, .name = "video_height", .kind = K::EditField, .parent = "GroupBox4", .tab = 1,
               .left = 176, .top = 411, .width = 50, .height = 22, .events = {E::LostFocus, E::KeyDown}});
  v.push_back({.position = 78, .name = "StaticText14", .kind = K::StaticText, .parent = "GroupBox4", .tab = 1,
               .left = 163, .top = 412, .width = 12, .height = 20, .text = "x"});
  v.push_back({.position = 79, .name = "video_width", .kind = K::EditField, .parent = "GroupBox4", .tab = 1,
               .left = 110, .top = 411, .width = 50, .height = 22, .events = {E::LostFocus, E::KeyDown}});
  v.push_back({.position = 80, .name = "StaticText15", .kind = K::StaticText, .parent = "GroupBox4", .tab = 1,
               .left = 35, .top = 412, .width = 72, .height = 20, .text = "Dimension"});
  // Two standards; its top 441 starts the group's second row, under the size row at 411.
  v.push_back({.position = 81, .name = "PopupMenu6", .kind = K::PopupMenu, .parent = "GroupBox4", .tab = 1,
               .left = 110, .top = 441, .width = 150, .height = 24, .rows = {"PAL 25.00 ips", "NTSC 29.97 ips"},
               .listIndex = 0, .events = {E::Change}});
  v.push_back({.position = 82, .name = "StaticText39", .kind = K::StaticText, .parent = "GroupBox4", .tab = 1,
               .left = 35, .top = 443, .width = 72, .height = 20, .text = "Standard"});

  // Tab 3 "Quicktime".
  v.push_back({.position = 83, .name = "CheckBox6", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 3,
               .left = kOutLabelX, .top = 402, .width = 270, .height = 20, .text = "Visualiser le rendu final"});
  // Quicktime labels are 90 wide (32..122), so their popup and slider start at 125.
  v.push_back({.position = 84, .name = "StaticText16", .kind = K::StaticText, .parent = "TabPanel2", .tab = 3,
               .left = kOutLabelX, .top = 460, .width = 90, .height = 20, .text = "Codec vidéo"});
  v.push_back({.position = 85, .name = "StaticText17", .kind = K::StaticText, .parent = "TabPanel2", .tab = 3,
               .left = kOutLabelX, .top = 496, .width = 90, .height = 20, .text = "Qualité"});
  v.push_back({.position = 86, .name = "PopupMenu5", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 3,
               .left = 125, .top = 458, .width = 170, .height = 24,
               .rows = {"H.264", "MPEG-4", "Cinepak", "MotionJPEGA", "MotionJPEGB"}, .listIndex = 0});
  v.push_back({.position = 87, .name = "CheckBox7", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 3,
               .left = kOutLabelX, .top = 428, .width = 270, .height = 20, .text = "Utiliser configuration Quicktime"});
  // Both scale labels sit at 518, just under Slider1, which ends at 494 + 22 = 516. Basse starts
  // at the slider's left edge, 125. Both use text size 8, applied only because it is above 0.
  v.push_back({.position = 88, .name = "StaticText19", .kind = K::StaticText, .parent = "TabPanel2", .tab = 3,
               .left = 245, .top = 518, .width = 60, .height = 16, .text = "Optimale", .textSize = 8, .alignment = 2});
  v.push_back({.position = 89, .name = "StaticText20", .kind = K::StaticText, .parent = "TabPanel2", .tab = 3,
               .left = 125, .top = 518, .width = 60, .height = 16, .text = "Basse", .textSize = 8});

  // Tab 5 "DVD-Vidéo".
  v.push_back({.position = 90, .name = "ARDVD", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 5,
               .left = kOutFieldX, .top = 400, .width = 80, .height = 24, .rows = {"4:3", "16:9"}, .listIndex = 1});
  // DVD-Vidéo rows are 32 apart: 400, 432, 464 and 496, with labels 2 points lower.
  v.push_back({.position = 91, .name = "StaticText25", .kind = K::StaticText, .parent = "TabPanel2", .tab = 5,
               .left = kOutLabelX, .top = 402, .width = 120, .height = 20, .text = "Aspect Ratio"});
  v.push_back({.position = 92, .name = "StaticText24", .kind = K::StaticText, .parent = "TabPanel2", .tab = 5,
               .left = kOutLabelX, .top = 434, .width = 120, .height = 20, .text = "Débit binaire kbps"});
  // 155 + 165 = 320 ends 3 points before the command button at 323.
  v.push_back({.position = 93, .name = "BitrateVideoDVD", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 5,
               .left = kOutFieldX, .top = 432, .width = 165, .height = 24,
               .rows = {"Automatique", "ULTRA FINE (8,5 Mbit/s)", "FIN (5,5 MBit/s)", "NORMAL (4,2 MBit/s)"},
               .listIndex = 0});
  v.push_back({.position = 94, .name = "CodecaudioDVD", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 5,
               .left = kOutFieldX, .top = 464, .width = 80, .height = 24, .rows = {"AC3", "MP2"}, .listIndex = 0});
  v.push_back({.position = 95, .name = "StaticText23", .kind = K::StaticText, .parent = "TabPanel2", .tab = 5,
               .left = kOutLabelX, .top = 466, .width = 120, .height = 20, .text = "Compression"});
  v.push_back({.position = 96, .name = "StaticText22", .kind = K::StaticText, .parent = "TabPanel2", .tab = 5,
               .left = kOutLabelX, .top = 498, .width = 120, .height = 20, .text = "Débit binaire kbps"});
  v.push_back({.position = 97, .name = "BitrateaudioDVD", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 5,
               .left = kOutFieldX, .top = 496, .width = 110, .height = 24,
               .rows = {"Automatique", "128", "160", "192", "224", "256", "320", "384"}, .listIndex = 0});
  // Starts at 165 rather than 155 because Make_ISO beside it spans 32..162.
  v.push_back({.position = 98, .name = "ISO_Name", .kind = K::EditField, .parent = "TabPanel2", .tab = 5, .left = 165,
               .top = 531, .width = 150, .height = 22, .text = "Maravel"});
  v.push_back({.position = 99, .name = "Make_ISO", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 5,
               .left = kOutLabelX, .top = 532, .width = 130, .height = 20, .text = "Créer image ISO",
               .events = {E::Action}});
  v.push_back({.position = 100, .name = "BevelButton10", .kind = K::BevelButton, .parent = "TabPanel2", .tab = 5,
               .left = kOutButtonX, .top = kOutButtonY, .width = 67, .height = 80, .icon = "dvd_video",
               .events = {E::Action}});

  // Tab 4 "Exporter" and tab 2 "Copier".
  v.push_back({.position = 101, .name = "BevelButton11", .kind = K::BevelButton, .parent = "TabPanel2", .tab = 4,
               .left = kOutButtonX, .top = kOutButtonY, .width = 67, .height = 80, .icon = "makefilm64x64",
               .events = {E::Action}});
  // The only command button here with both a caption and an icon. BuildControl sets the icon
  // before the caption.
  v.push_back({.position = 102, .name = "BevelButton12", .kind = K::BevelButton, .parent = "TabPanel2", .tab = 2,
               .left = kOutButtonX, .top = kOutButtonY, .width = 67, .height = 80, .text = "Copier",
               .icon = "disquecopy", .events = {E::Action}});
  // The Copier options stack at 457, 479 and 502 (this box, CheckBox9 and CheckBox10), all at x
  // 33.
  v.push_back({.position = 103, .name = "CheckBox8", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 2,
               .left = 33, .top = 457, .width = 260, .height = 20, .text = "Migrer les informations d'horodatage"});
  // A mask field at 111..303 on the top row, beside its label at 32..107.
  v.push_back({.position = 104, .name = "Change_name", .kind = K::EditField, .parent = "TabPanel2", .tab = 2,
               .left = 111, .top = 400, .width = 192, .height = 22, .text = "%S",
               .events = {E::LostFocus, E::ConstructContextualMenu, E::ContextualMenuAction}});
  v.push_back({.position = 105, .name = "StaticText27", .kind = K::StaticText, .parent = "TabPanel2", .tab = 2,
               .left = 32, .top = 401, .width = 75, .height = 20, .text = "Masque"});
  // A tab panel nested in TabPanel2's tab 4, so BuildControl puts it on page 3. 22 + 295 = 317
  // leaves room for BevelButton11 at 323.
  v.push_back({.position = 106, .name = "TabPanel3", .kind = K::TabPanel, .parent = "TabPanel2", .tab = 4,
               .left = 22, .top = 390, .width = 295, .height = 248, .rows = {"Vidéo", "Audio", "Modèles", "Options"}});

  // TabPanel3: labels at x 32, popups at x 155.
  v.push_back({.position = 107, .name = "StaticText30", .kind = K::StaticText, .parent = "TabPanel3", .tab = 1,
               .left = kOutLabelX, .top = 462, .width = 120, .height = 20, .text = "Débit binaire kbps"});
  // TabPanel3's pages use 32-point rows: fields at 428, 460, 492 and 525, labels 2 points lower.
  v.push_back({.position = 108, .name = "StaticText28", .kind = K::StaticText, .parent = "TabPanel3", .tab = 1,
               .left = kOutLabelX, .top = 430, .width = 120, .height = 20, .text = "Compression"});
  v.push_back({.position = 109, .name = "StaticText32", .kind = K::StaticText, .parent = "TabPanel3", .tab = 1,
               .left = kOutLabelX, .top = 494, .width = 120, .height = 20, .text = "Aspect Ratio"});
  // Twelve codecs. Of the popups made in this table, only those on TabPanel3's Vidéo and Audio
  // pages list MouseExit.
  v.push_back({.position = 110, .name = "Codec_video", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 1,
               .left = kOutFieldX, .top = 428, .width = 150, .height = 24,
               .rows = {"MPEG-1", "MPEG-2", "DVD", "DV", "Flash", "H.264", "x264", "XVID", "DIVX", "MPEG-4", "mjpeg",
                        "DNxHD"},
               .listIndex = 5, .events = {E::Change, E::MouseExit}});
  // Twenty-two bit rates, from 100 to 30000.
  v.push_back({.position = 111, .name = "Bitrate_video", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 1,
               .left = kOutFieldX, .top = 460, .width = 150, .height = 24,
               .rows = {"100", "200", "300", "400", "500", "600", "800", "1000", "1150", "1500", "2000",
                        "3000", "4000", "6000", "8500", "9800", "10000", "15000", "19000", "25000", "28500", "30000"},
               .listIndex = 10, .events = {E::MouseExit}});
  v.push_back({.position = 112, .name = "Aspect_ratio", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 1,
               .left = kOutFieldX, .top = 492, .width = 150, .height = 24, .rows = {"4:3", "16:9"}, .listIndex = 0,
               .events = {E::MouseExit}});
  // Tab 4 is TabPanel3's Options page, page 3 once BuildControl subtracts 1.
  v.push_back({.position = 113, .name = "Extension", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 4,
               .left = kOutFieldX, .top = 428, .width = 90, .height = 24,
               .rows = {"AVI", "M2T", "MPG", "MP4", "MOV", "FLV", "DV", "WMV"}, .listIndex = 0,
               .events = {E::Change}});
  v.push_back({.position = 114, .name = "StaticText33", .kind = K::StaticText, .parent = "TabPanel3", .tab = 4,
               .left = kOutLabelX, .top = 430, .width = 120, .height = 20, .text = "Extension"});
  v.push_back({.position = 115, .name = "StaticText36", .kind = K::StaticText, .parent = "TabPanel3", .tab = 2,
               .left = kOutLabelX, .top = 430, .width = 120, .height = 20, .text = "Compression"});
  v.push_back({.position = 116, .name = "StaticText35", .kind = K::StaticText, .parent = "TabPanel3", .tab = 2,
               .left = kOutLabelX, .top = 462, .width = 120, .height = 20, .text = "Fréquence Hz"});
  v.push_back({.position = 117, .name = "StaticText34", .kind = K::StaticText, .parent = "TabPanel3", .tab = 2,
               .left = kOutLabelX, .top = 494, .width = 120, .height = 20, .text = "Débit binaire kbps"});
  v.push_back({.position = 118, .name = "Codec_audio", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 2,
               .left = kOutFieldX, .top = 428, .width = 150, .height = 24,
               .rows = {"Automatique", "AC3", "AAC", "MP2", "MP3", "OGG", "PCM"}, .listIndex = 1,
               .events = {E::MouseExit}});
  v.push_back({.position = 119, .name = "Sample_rate", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 2,
               .left = kOutFieldX, .top = 460, .width = 150, .height = 24,
               .rows = {"Automatique", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"},
               .listIndex = 6, .events = {E::MouseExit}});
  v.push_back({.position = 120, .name = "Bitrate_audio", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 2,
               .left = kOutFieldX, .top = 492, .width = 150, .height = 24,
               .rows = {"Automatique", "24", "32", "48", "56", "64", "96", "112", "128", "160", "192", "224", "256",
                        "288", "320", "352", "384", "416", "448"},
               .listIndex = 7, .events = {E::MouseExit}});
  // mode2pass at 32..152 and Deinterlace at 155..305 share the row at 462.
  v.push_back({.position = 121, .name = "mode2pass", .kind = K::CheckBox, .parent = "TabPanel3", .tab = 4,
               .left = kOutLabelX, .top = 462, .width = 120, .height = 20, .text = "Mode 2 passes"});
  v.push_back({.position = 122, .name = "Deinterlace", .kind = K::CheckBox, .parent = "TabPanel3", .tab = 4,
               .left = kOutFieldX, .top = 462, .width = 150, .height = 20, .text = "Désentrelacer"});
  v.push_back({.position = 123, .name = "StaticText37", .kind = K::StaticText, .parent = "TabPanel3", .tab = 4,
               .left = kOutLabelX, .top = 494, .width = 120, .height = 20, .text = "Resize mode"});
  // Eleven entries: the first and ten method names.
  v.push_back({.position = 124, .name = "ResizeMethod", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 4,
               .left = kOutFieldX, .top = 492, .width = 150, .height = 24,
               .rows = {"Automatique", "fast_bilinear", "bilinear", "bicubic", "neighbor", "area", "bicublin", "gauss",
                        "sinc", "lanczos", "spline"},
               .listIndex = 0});
  v.push_back({.position = 125, .name = "StaticText38", .kind = K::StaticText, .parent = "TabPanel3", .tab = 4,
               .left = kOutLabelX, .top = 526, .width = 120, .height = 20, .text = "Paramètres suppl."});
  // Ends at 155 + 150 = 305, 12 points inside TabPanel3's right edge at 317.
  v.push_back({.position = 126, .name = "otherparam", .kind = K::EditField, .parent = "TabPanel3", .tab = 4,
               .left = kOutFieldX, .top = 525, .width = 150, .height = 22});
  // Six categories. Modele below it is given no rows.
  v.push_back({.position = 127, .name = "Categorie", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 3,
               .left = kOutFieldX, .top = 428, .width = 150, .height = 24,
               .rows = {"Manuel", "Video générique", "Video PAL", "Video NTSC", "iMovie", "Internet"}, .listIndex = 0,
               .events = {E::Change}});
  v.push_back({.position = 128, .name = "Modele", .kind = K::PopupMenu, .parent = "TabPanel3", .tab = 3,
               .left = kOutFieldX, .top = 460, .width = 150, .height = 24, .listIndex = 0});
  v.push_back({.position = 129, .name = "StaticText57", .kind = K::StaticText, .parent = "TabPanel3", .tab = 3,
               .left = kOutLabelX, .top = 430, .width = 120, .height = 20, .text = "Catégorie"});
  v.push_back({.position = 130, .name = "StaticText58", .kind = K::StaticText, .parent = "TabPanel3", .tab = 3,
               .left = kOutLabelX, .top = 462, .width = 120, .height = 20, .text = "Type"});

  // Tab 1 "Diaporama", continued: the slideshow title.
  v.push_back({.position = 131, .name = "GroupBox5", .kind = K::GroupBox, .parent = "TabPanel2", .tab = 1, .left = 25,
               .top = 574, .width = 367, .height = 62, .text = "Titre"});
  // 35 + 310 = 345 leaves 10 points before the runmask button at 355..381. GroupBox5 ends at 574 +
  // 62 = 636, inside TabPanel2's bottom at 645.
  v.push_back({.position = 132, .name = "EditField8", .kind = K::EditField, .parent = "GroupBox5", .tab = 1,
               .left = 35, .top = 598, .width = 310, .height = 22, .events = {E::KeyDown, E::LostFocus, E::TextChange}});
  v.push_back({.position = 133, .name = "BevelButton13", .kind = K::BevelButton, .parent = "GroupBox5", .tab = 1,
               .left = 355, .top = 598, .width = 26, .height = 22, .icon = "runmask", .events = {E::Action}});

  // Tab 2 "Copier", continued: the copy options.
  v.push_back({.position = 134, .name = "CheckBox9", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 2, .left = 33,
               .top = 479, .width = 260, .height = 20, .text = "Appliquer les règlages diaporama",
               .events = {E::Action}});
  // Narrower than its caption row so that it does not lie under the size fields beside it.
  v.push_back({.position = 135, .name = "CheckBox10", .kind = K::CheckBox, .parent = "TabPanel2", .tab = 2,
               .left = 33, .top = 502, .width = 155, .height = 20, .text = "Redimensionnement",
               .events = {E::Action}});
  // The "x" at 243..255 sits between video_width1 at 193..242 and video_height1 at 254..303.
  v.push_back({.position = 136, .name = "StaticText51", .kind = K::StaticText, .parent = "TabPanel2", .tab = 2,
               .left = 243, .top = 502, .width = 12, .height = 20, .text = "x"});
  // 20 high, where the other popups here are 24.
  v.push_back({.position = 137, .name = "PopupMenu7", .kind = K::PopupMenu, .parent = "TabPanel2", .tab = 2,
               .left = 111, .top = 431, .width = 192, .height = 20,
               .rows = {"Source", "JPEG", "BMP", "MacPaint", "PNG", "Photoshop", "Targa", "SGI"}, .listIndex = 0,
               .events = {E::Change}});
  // Narrower than 100 so that it does not lie over the popup beside it.
  v.push_back({.position = 138, .name = "StaticText21", .kind = K::StaticText, .parent = "TabPanel2", .tab = 2,
               .left = 32, .top = 432, .width = 75, .height = 20, .text = "Format"});
  // Starts with the text 720. video_width1 (middle 512) and this field (middle 511) count as one
  // row, so Tab reaches width before height.
  v.push_back({.position = 139, .name = "video_height1", .kind = K::EditField, .parent = "TabPanel2", .tab = 2,
               .left = 254, .top = 500, .width = 49, .height = 22, .text = "720",
               .events = {E::LostFocus, E::KeyDown}});
  v.push_back({.position = 140, .name = "video_width1", .kind = K::EditField, .parent = "TabPanel2", .tab = 2,
               .left = 193, .top = 501, .width = 49, .height = 22, .text = "1280",
               .events = {E::LostFocus, E::KeyDown}});
  // Made hidden. It sits under BevelButton11, which ends at 392 + 80 = 472, 6 points above it.
  v.push_back({.position = 141, .name = "BevelButton18", .kind = K::BevelButton, .parent = "TabPanel2", .tab = 4,
               .left = kOutButtonX, .top = 478, .width = 67, .height = 22, .text = "makeall", .visible = false,
               .events = {E::Action}});
  // Last in the table but placed on Quicktime: its middle at 505 puts it on the Qualité label's
  // row (middle 506). It covers 1..100 and starts at 100.
  v.push_back({.position = 142, .name = "Slider1", .kind = K::Slider, .parent = "TabPanel2", .tab = 3, .left = 125,
               .top = 494, .width = 170, .height = 22, .minimum = 1, .maximum = 100, .value = 100, .lineStep = 1,
               .pageStep = 20});
  // Returned by value into Inventory's static, so it is built only once.
  return v;
}

}  // namespace

// Gives the enumerator's spelling. A value outside the listed cases gives the empty string.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::StaticText: return "StaticText";
    case Kind::PopupMenu: return "PopupMenu";
    case Kind::BevelButton: return "BevelButton";
    case Kind::CheckBox: return "CheckBox";
    case Kind::EditField: return "EditField";
    case Kind::Slider: return "Slider";
    case Kind::GroupBox: return "GroupBox";
    case Kind::ListBox: return "ListBox";
    case Kind::TabPanel: return "TabPanel";
    case Kind::CustomButton: return "CustomButton";
    case Kind::ComboBox: return "ComboBox";
    case Kind::ProgressBar: return "ProgressBar";
    case Kind::Canvas: return "Canvas";
    case Kind::Timer: return "Timer";
  }
  return "";
}

// Same form as KindName: the enumerator's spelling, or the empty string for a value outside the
// cases.
const char* EventName(Event event) {
  switch (event) {
    case Event::Action: return "Action";
    case Event::Change: return "Change";
    case Event::DoubleClick: return "DoubleClick";
    case Event::GotFocus: return "GotFocus";
    case Event::LostFocus: return "LostFocus";
    case Event::TextChange: return "TextChange";
    case Event::ValueChanged: return "ValueChanged";
    case Event::MouseExit: return "MouseExit";
    case Event::MouseDown: return "MouseDown";
    case Event::KeyDown: return "KeyDown";
    case Event::CellTextPaint: return "CellTextPaint";
    case Event::ConstructContextualMenu: return "ConstructContextualMenu";
    case Event::ContextualMenuAction: return "ContextualMenuAction";
  }
  return "";
}

// Built on the first call; C++ makes that initialization thread-safe. The vector is never changed
// afterwards, so pointers into it stay valid.
const std::vector<ControlDesign>& Inventory() {
  static const std::vector<ControlDesign> inventory = Build();
  return inventory;
}

// The name index is built once and points into Inventory's vector. A repeated name would keep its
// last row, since assignment overwrites. An unknown name gives nullptr.
const ControlDesign* FindDesign(const std::string& name) {
  static const std::map<std::string, const ControlDesign*> index = [] {
    std::map<std::string, const ControlDesign*> m;
    for (const auto& design : Inventory()) m[design.name] = &design;
    return m;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

}  // namespace mainwindow
