#!/usr/bin/env python3
"""The file managers' action files as they are installed (all but Nautilus's
extension, which nautilus_extension_test.py loads): each passes the validator
that applies to it, says "Encrypt with Zelta Crypt…" on files and folders and
"Decrypt with Zelta Crypt…" on files only, in German too where the translations
are merged in, and its command line, expanded for a selection as its file
manager expands it, hands the window every path as one argument. Thunar's
snippet is also the one docs/desktop.md shows.

With ZELTA_WINDOW set to the window program, on a display with the
accessibility bus (file_manager_window_test.sh starts them), each action's
command, and the desktop entry's, is also run for a selection of real files
with that program in the place of "zeltacrypt", and the window is read as a
screen reader reads it: its source field lists the selection and Enter presses
the button the action stands for. Without it, that part is skipped.

Usage: file_manager_actions_test.py PROJECT-FOLDER MERGED-FOLDER
  MERGED-FOLDER: the build's dist/file-manager/, where the translations are merged
  into the templates of dist/file-manager/ (Thunar's snippet stays in the sources)
"""
import configparser
import os
import re
import shlex
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

ROOT = None  # set from the command line
MERGED = None
WINDOW = os.environ.get("ZELTA_WINDOW")  # the window program to run the commands with, or None

# action: (label, option of the window, whether it is offered on folders)
ACTIONS = {
    "encrypt": ("Encrypt with Zelta Crypt…", "--encrypt", True),
    "decrypt": ("Decrypt with Zelta Crypt…", "--decrypt", False),
}
SELECTION = ["/home/ann/report 2026.pdf", "/home/ann/Ünïcode  notes.txt", "/home/ann/Photos"]


def folder(*parts):
    """A file as it is installed: merged with the translations, but for Thunar's snippet."""
    if parts[0] == "thunar":
        return os.path.join(ROOT, "dist", "file-manager", *parts)
    return os.path.join(MERGED, *parts)


def check_german(test, group, key, english):
    """The build merged a German text in beside the English one."""
    german = group.get(key + "[de]", "")
    test.assertTrue(german and german != english, "%s[de] of %r" % (key, english))
    test.assertEqual(german.endswith("…"), english.endswith("…"))


def read_key_file(path):
    """The groups and keys of a GLib key file; a repeated group or key fails, as it should."""
    parser = configparser.ConfigParser(interpolation=None, strict=True, delimiters=("=",), comment_prefixes=("#",))
    parser.optionxform = str
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return parser


def validator_errors(path):
    """desktop-file-validate's errors and warnings about path (its hints left out)."""
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    lines = (result.stdout + result.stderr).splitlines()
    return [line for line in lines if ": error: " in line or ": warning: " in line]


def desktop_entry_expansion(exec_line, paths):
    """A desktop entry's Exec with %F: each path becomes one argument (Dolphin, Caja)."""
    arguments = []
    for word in shlex.split(exec_line):
        arguments.extend(paths if word == "%F" else [word])
    return arguments


def nemo_expansion(exec_line, paths):
    """Nemo with Quote=double: each path in double quotes, then split as a shell would (the
    sample names hold no quote, backslash or dollar, which Nemo would have to escape)."""
    quoted = " ".join('"%s"' % path for path in paths)
    return shlex.split(exec_line.replace("%F", quoted))


def thunar_expansion(command, paths):
    """Thunar: each path shell-quoted, then the command split as a shell would."""
    return shlex.split(command.replace("%F", " ".join(shlex.quote(path) for path in paths)))


class ActionFilesTest(unittest.TestCase):
    def check_validator(self, path, allowed):
        """Errors other than those the format's own keys and types cause fail."""
        unexpected = [line for line in validator_errors(path) if not any(re.search(p, line) for p in allowed)]
        self.assertEqual(unexpected, [], path)

    def check_command(self, command, expansion, option):
        self.assertEqual(expansion(command, SELECTION), ["zeltacrypt", option] + SELECTION)

    def test_dolphin_service_menus(self):
        # KIO's service menus are desktop entries of type Service with KDE's own MIME names.
        allowed = [r'"all" is an unregistered media type',
                   r'required key "Name" in group "Desktop Entry" is not present',
                   r'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is "Service"']
        for action, (label, option, on_folders) in ACTIONS.items():
            with self.subTest(action):
                path = folder("dolphin", "zeltacrypt-%s.desktop" % action)
                self.check_validator(path, allowed)
                entry = read_key_file(path)
                main = entry["Desktop Entry"]
                self.assertEqual(main["Type"], "Service")
                self.assertEqual(main["MimeType"], "all/all;" if on_folders else "all/allfiles;")
                self.assertEqual(main["Actions"], action + ";")
                group = entry["Desktop Action " + action]
                self.assertEqual((group["Name"], group["Icon"]), (label, "zeltacrypt"))
                check_german(self, group, "Name", label)
                self.check_command(group["Exec"], desktop_entry_expansion, option)

    def test_caja_actions(self):
        # caja-actions reads the desktop-entry-like format of type Action, with keys of its own.
        allowed = [r'value "Action" for key "Type" in group "Desktop Entry" is not a registered type',
                   r'file contains key "(Tooltip|Profiles)" in group "Desktop Entry", but keys extending']
        for action, (label, option, on_folders) in ACTIONS.items():
            with self.subTest(action):
                path = folder("caja", "zeltacrypt-%s.desktop" % action)
                self.check_validator(path, allowed)
                entry = read_key_file(path)
                main = entry["Desktop Entry"]
                self.assertEqual((main["Type"], main["Name"], main["Icon"]), ("Action", label, "zeltacrypt"))
                self.assertTrue(main["Tooltip"])
                check_german(self, main, "Name", label)
                check_german(self, main, "Tooltip", main["Tooltip"])
                [profile] = [name for name in main["Profiles"].split(";") if name]
                group = entry["X-Action-Profile " + profile]
                self.assertEqual(group["MimeTypes"], "all/all;" if on_folders else "all/allfiles;")
                self.assertEqual((group["Schemes"], group["SelectionCount"]), ("file;", ">0"))
                self.check_command(group["Exec"], desktop_entry_expansion, option)

    def test_nemo_actions(self):
        # Not a desktop entry (desktop-file-validate stops at its first group): its keys are checked here.
        for action, (label, option, on_folders) in ACTIONS.items():
            with self.subTest(action):
                entry = read_key_file(folder("nemo", "zeltacrypt-%s.nemo_action" % action))
                self.assertEqual(entry.sections(), ["Nemo Action"])
                group = entry["Nemo Action"]
                self.assertEqual((group["Name"], group["Icon-Name"]), (label, "zeltacrypt"))
                self.assertTrue(group["Comment"])
                self.assertNotIn("%", group["Name"] + group["Comment"])  # Nemo would fill in a token
                check_german(self, group, "Name", label)
                check_german(self, group, "Comment", group["Comment"])
                self.assertNotIn("%", group["Name[de]"] + group["Comment[de]"])
                self.assertEqual(group["Selection"], "notnone")
                self.assertEqual(group["Extensions"], "any;" if on_folders else "nodirs;")
                self.assertEqual(group["Quote"], "double")
                self.assertEqual(group["Dependencies"], "zeltacrypt;")
                self.check_command(group["Exec"], nemo_expansion, option)

    def test_thunar_custom_actions(self):
        path = folder("thunar", "uca.xml")
        subprocess.run(["xmllint", "--noout", path], check=True)
        actions = ElementTree.parse(path).getroot().findall("action")
        self.assertEqual(len(actions), len(ACTIONS))
        for element, (action, (label, option, on_folders)) in zip(actions, ACTIONS.items()):
            with self.subTest(action):
                self.assertEqual(element.findtext("name"), label)
                self.assertEqual(element.findtext("unique-id"), "zeltacrypt-" + action)
                self.assertEqual(element.findtext("patterns"), "*")
                self.assertEqual(element.find("directories") is not None, on_folders)
                for kind in ("audio-files", "image-files", "other-files", "text-files", "video-files"):
                    self.assertIsNotNone(element.find(kind), kind)
                self.check_command(element.findtext("command"), thunar_expansion, option)

    def test_thunar_snippet_is_the_documented_one(self):
        with open(folder("thunar", "uca.xml"), encoding="utf-8") as f:
            snippet = f.read()
        with open(os.path.join(ROOT, "docs", "desktop.md"), encoding="utf-8") as f:
            document = f.read()
        actions = re.findall(r"^<action>.*?^</action>", snippet, re.S | re.M)
        self.assertEqual(len(actions), len(ACTIONS))
        for action in actions:
            self.assertIn(action, document)


def action_commands():
    """(where, command, expansion, option) of every action file and of the desktop entry."""
    commands = []
    for action, (_, option, _) in ACTIONS.items():
        dolphin = read_key_file(folder("dolphin", "zeltacrypt-%s.desktop" % action))
        commands.append(("dolphin " + action, dolphin["Desktop Action " + action]["Exec"], desktop_entry_expansion,
                         option))
        caja = read_key_file(folder("caja", "zeltacrypt-%s.desktop" % action))
        profile = [name for name in caja["Desktop Entry"]["Profiles"].split(";") if name][0]
        commands.append(("caja " + action, caja["X-Action-Profile " + profile]["Exec"], desktop_entry_expansion,
                         option))
        nemo = read_key_file(folder("nemo", "zeltacrypt-%s.nemo_action" % action))
        commands.append(("nemo " + action, nemo["Nemo Action"]["Exec"], nemo_expansion, option))
    for element in ElementTree.parse(folder("thunar", "uca.xml")).getroot().findall("action"):
        action = element.findtext("unique-id").split("-")[-1]
        commands.append(("thunar " + action, element.findtext("command"), thunar_expansion, ACTIONS[action][1]))
    entry = read_key_file(os.path.join(MERGED, os.pardir, "zeltacrypt.desktop"))
    commands.append(("desktop entry", entry["Desktop Entry"]["Exec"], desktop_entry_expansion, "--files"))
    return commands


class WindowReceivesSelectionTest(unittest.TestCase):
    BUTTONS = {"--encrypt": "Encrypt", "--decrypt": "Decrypt", "--files": "Encrypt"}

    @classmethod
    def setUpClass(cls):
        if not WINDOW:
            raise unittest.SkipTest("ZELTA_WINDOW is not set: file_manager_window_test.sh runs this part")
        cls.folder = tempfile.TemporaryDirectory()
        # The sample selection's names, as real files and a folder in a folder of the test's own.
        cls.selection = [os.path.join(cls.folder.name, os.path.basename(path)) for path in SELECTION]
        for path in cls.selection[:-1]:
            with open(path, "w", encoding="utf-8") as f:
                f.write("sample")
        os.mkdir(cls.selection[-1])

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @staticmethod
    def window_of(process):
        """The window's dialog on the accessibility bus, once the program has shown it."""
        import pyatspi
        deadline = time.time() + 30
        while time.time() < deadline:
            for app in pyatspi.Registry.getDesktop(0):
                try:
                    if app is not None and app.get_process_id() == process.pid:
                        dialogs = [window for window in app if window.getRoleName() == "dialog"]
                        if dialogs:
                            return dialogs[0]
                except Exception:  # an application that went away meanwhile
                    pass
            time.sleep(0.2)
        return None

    @staticmethod
    def controls(dialog):
        found = []
        for control in dialog:
            found.append(control)
            found += WindowReceivesSelectionTest.controls(control)
        return found

    def check_window(self, arguments, selection, option):
        import pyatspi
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           LC_ALL="C.UTF-8", LANGUAGE="")
        process = subprocess.Popen([WINDOW] + arguments[1:], env=environment)
        try:
            dialog = self.window_of(process)
            self.assertIsNotNone(dialog, "no window on the accessibility bus")
            controls = self.controls(dialog)
            descriptions = [control.description for control in controls if control.getRoleName() == "text"]
            self.assertIn("\n".join(selection), descriptions)
            defaults = [control.name for control in controls if control.getRoleName() == "push button"
                        and control.getState().contains(pyatspi.STATE_IS_DEFAULT)]
            self.assertEqual([name.replace("&", "") for name in defaults], [self.BUTTONS[option]])
        finally:
            process.terminate()
            process.wait(timeout=20)

    def test_each_command_hands_its_selection_to_the_window(self):
        for where, command, expansion, option in action_commands():
            with self.subTest(where):
                # Decrypting is offered on files only.
                selection = self.selection if option != "--decrypt" else self.selection[:-1]
                arguments = expansion(command, selection)
                self.assertEqual(arguments[:2], ["zeltacrypt", option])
                self.check_window(arguments, selection, option)


if __name__ == "__main__":
    MERGED = sys.argv.pop(2)
    ROOT = sys.argv.pop(1)
    unittest.main()
