#pragma once

// Tells screen readers what the window's owner-drawn controls are: Qt sees
// only push buttons in them. The link is a link that can be pressed, the
// progress bar a progress bar with its percentage; the browse buttons stay
// buttons. Installing twice does no harm.
void InstallOwnerDrawAccessibility();
