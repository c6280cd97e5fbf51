// The cabinet menu's widgets: the panel, its entries, the custom response row and the icon.
#include "kit/CabIRDropDownMenu.h"
#include "kit/CabMenuButton.h"
#include "kit/CustomIrDropdownItem.h"
#include "theme/ToneDialComponentNames.h"
#include "theme/TonedialColors.h"

#include <gtest/gtest.h>

using namespace hv;

TEST (CabIRDropDownMenu, BuildsItsEntries)
{
    CabIRDropDownMenu<ToneDialComponentNames, TonedialColors> one (false), two (true);
    EXPECT_EQ (one.cab2Button, nullptr);
    EXPECT_NE (two.cab2Button, nullptr);
    CustomIrDropdownItem<TonedialColors> item ("custom");
    CabMenuButton icon;
}
