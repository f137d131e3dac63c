/*
 * Looks up one label at construction and fills in its text later.
 */
#include "services/VersionHandler.h"

VersionHandler::VersionHandler(platform::ui::Toolkit& kit) : mVersionLabel(platform::ui::Object::Find(kit, "Settings/VersionLabel")) {}

void VersionHandler::OnShown() const { mVersionLabel.SetText("Version " + mAndroidVersion); }
