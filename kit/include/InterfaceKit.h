// SPDX-License-Identifier: MIT
// The Interface Kit's headers, for programs that include the kit whole.
#ifndef _INTERFACE_KIT_H
#define _INTERFACE_KIT_H

#include <Button.h>
#include <CheckBox.h>
#include <Control.h>
#include <Font.h>
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>
#include <Region.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <TextControl.h>
#include <TextView.h>
#include <View.h>
#include <Window.h>

#endif
