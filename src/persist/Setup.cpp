#include "persist/Setup.h"

#include "app/Module1.h"
#include "framework/core/Text.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/StaticText.h"

Setup& Setup::instance() { return fw::Window::Implicit<Setup>(); }

std::int32_t Setup::Count(const std::string& text) { return fw::ToInt32(fw::Val(text)); }

void Setup::Layout() {
  SetTitle("Préférences");
  SetSize(360, 117);
  SetResizable(false);
  SetCloseButton(true);
  SetMinimizeButton(false);
  SetMaximizeButton(false);
}

void Setup::CreateControls() {
  auto& save = AddControl<fw::PushButton>("PushButton1");
  save.SetBounds(20, 77, 116, 20);
  save.SetCaption("Enregistrer");
  save.SetDefault(true);
  save.Action = [this] { PushButton1_Action(); };

  auto& cancel = AddControl<fw::PushButton>("PushButton2");
  cancel.SetBounds(224, 77, 116, 20);
  cancel.SetCaption("Annuler");
  cancel.SetCancel(true);
  cancel.Action = [this] { PushButton2_Action(); };

  auto& count = AddControl<fw::ComboBox>("ComboBox1");
  count.SetBounds(147, 37, 193, 20);
  count.SetInitialValue("0\r1\r2\r3");
  count.SetListIndex(2);
  count.SetAutoComplete(true);
  // Typing, choosing a row and changes from code all come to the same handler.
  count.Change = [this] { ComboBox1_Change(); };
  count.TextChange = [this] { ComboBox1_Change(); };

  auto& label = AddControl<fw::StaticText>("StaticText1");
  label.SetBounds(20, 38, 116, 20);
  label.SetText("Nombre de thread");
}

void Setup::Event_Open() { Control<fw::ComboBox>("ComboBox1").SetText(std::to_string(Module1::nbrthread)); }

void Setup::ComboBox1_Change() {
  auto& count = Control<fw::ComboBox>("ComboBox1");
  const std::string text = count.Text();
  // A text that stands for no count ("", "abc", "-", "00") becomes "2" at once, so that
  // "Enregistrer" stores 0 only from the text "0". Choosing row 2 brings this handler back,
  // which then finds "2"; when row 2 is already chosen its text is put back.
  if (Count(text) != 0 || text == "0") return;
  count.SetListIndex(2);
  count.SetText(count.List(2));
}

void Setup::PushButton1_Action() {
  const std::int32_t typed = Count(Control<fw::ComboBox>("ComboBox1").Text());
  const std::int32_t count = typed < 0 ? 0 : typed > kMaxThreads ? kMaxThreads : typed;
  if (count != typed)
    Module1::trace("Nombre de threads " + std::to_string(typed) + " ramené à " + std::to_string(count));
  Module1::nbrthread = count;
  Close();
}

void Setup::PushButton2_Action() { Close(); }
