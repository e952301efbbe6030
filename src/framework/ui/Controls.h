#pragma once

// Every control class of the layer, for window code that creates controls of many kinds.

#include "framework/ui/BevelButton.h"
#include "framework/ui/Button.h"
#include "framework/ui/Canvas.h"
#include "framework/ui/CheckBox.h"
#include "framework/ui/ComboBox.h"
#include "framework/ui/Control.h"
#include "framework/ui/EditField.h"
#include "framework/ui/GroupBox.h"
#include "framework/ui/ImageWell.h"
#include "framework/ui/ListBox.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/ProgressBar.h"
#include "framework/ui/ProgressWheel.h"
#include "framework/ui/PushButton.h"
#include "framework/ui/Slider.h"
#include "framework/ui/StaticText.h"
#include "framework/ui/TabPanel.h"
#include "framework/ui/Timer.h"
#include "framework/ui/Window.h"
