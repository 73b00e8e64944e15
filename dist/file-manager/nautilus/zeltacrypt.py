"""Zelta Crypt in Nautilus's context menu.

"Encrypt with Zelta Crypt…" on local files and folders, "Decrypt with Zelta
Crypt…" on local files; each opens the window with the selection, which asks
for the password and does the work. Installed as
/usr/share/nautilus-python/extensions/zeltacrypt.py, loaded by python3-nautilus
when Nautilus starts (nautilus -q quits a running one).
"""
import subprocess

import gi

# Nautilus 43 and later speak version 4.0 of the extension interface; older
# ones 3.0, whose get_file_items also takes the window.
try:
    gi.require_version("Nautilus", "4.0")
except ValueError:
    gi.require_version("Nautilus", "3.0")
from gi.repository import GObject, Nautilus  # noqa: E402

PROGRAM = "zeltacrypt"

# (item name, label, tooltip, option of the window, whether folders may be among the selection)
ACTIONS = (
    ("ZeltaCrypt::encrypt", "Encrypt with Zelta Crypt…",
     "Encrypt the selected files and folders with a password", "--encrypt", True),
    ("ZeltaCrypt::decrypt", "Decrypt with Zelta Crypt…",
     "Decrypt the selected files with their password", "--decrypt", False),
)


def local_paths(files):
    """The paths of the selected items, or None when one of them has none (not on a local disk)."""
    paths = []
    for file in files:
        path = file.get_location().get_path() if file.get_uri_scheme() == "file" else None
        if not path:
            return None
        paths.append(path)
    return paths


def command_for(option, paths):
    """The window's command line for the selection."""
    return [PROGRAM, option, *paths]


# The windows started from this Nautilus; those that have ended are reaped at the next start.
started = []


def launch(argv):
    """Starts the window apart from Nautilus, so that closing one leaves the other alone."""
    started[:] = [process for process in started if process.poll() is None]
    started.append(subprocess.Popen(argv, stdin=subprocess.DEVNULL, start_new_session=True))


class ZeltaCryptMenuProvider(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        files = args[-1]
        paths = local_paths(files)
        if not paths:
            return []
        has_folder = any(file.is_directory() for file in files)
        items = []
        for name, label, tip, option, folders_too in ACTIONS:
            if has_folder and not folders_too:
                continue
            # No icon: Nautilus 43 and later show none in this menu.
            item = Nautilus.MenuItem(name=name, label=label, tip=tip)
            item.connect("activate", self.on_activate, command_for(option, paths))
            items.append(item)
        return items

    def on_activate(self, _item, argv):
        launch(argv)
