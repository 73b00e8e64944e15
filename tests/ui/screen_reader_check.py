"""What a screen reader on the desktop's accessibility bus finds in the window,
and a whole encryption done with the keyboard alone (xdotool), the completion
read back from the bus. Run by screen_reader_test.sh, which starts the display,
the bus and the window."""
import subprocess
import sys
import time

import pyatspi

PASSWORD = 'Sesame 1234'


def wait_for(what, find, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.1)
    sys.exit('FAIL: no ' + what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == 'zeltacrypt':
            return app
    return None


def windows(role):
    app = application()
    return [w for w in app if w.getRoleName() == role] if app else []


def find(acc, role):
    if acc.getRoleName() == role:
        return acc
    for child in acc:
        found = find(child, role)
        if found is not None:
            return found
    return None


def repeat_field():
    """The masked field of the box that asks for the password again."""
    for window in windows('dialog'):
        field = find(window, 'password text')
        if field is not None and field.name == 'Repeat the password:':
            return field
    return None


def labels(acc):
    found = [acc.name] if acc.getRoleName() == 'label' and acc.name else []
    for child in acc:
        found += labels(child)
    return found


def check_tree(dialog):
    failures = 0
    roles = []
    for control in dialog:
        role = control.getRoleName()
        roles.append(role)
        if not control.name:
            print('FAIL: a %s without a name' % role)
            failures += 1
    for role in ('link', 'progress bar', 'password text', 'combo box', 'check box'):
        if role not in roles:
            print('FAIL: no %s in the window' % role)
            failures += 1
    for role in ('icon', 'image'):
        if role in roles:
            print('FAIL: the decoration shows as %s' % role)
            failures += 1
    return failures


def key(*keys):
    subprocess.run(['xdotool', 'key', '--delay', '30', *keys], check=True)


def main():
    dialog = wait_for('window on the bus', lambda: next(iter(windows('dialog')), None))
    failures = check_tree(dialog)

    # Both paths came from the command line: the focus is in the password field.
    subprocess.run(['xdotool', 'type', '--delay', '20', PASSWORD], check=True)
    key('alt+2', 'alt+y', 'Down', 'Down', 'alt+e')   # method 2, "Type 3", Encrypt
    # Encrypting asks for the password again, in a box of its own whose field
    # the screen reader names.
    wait_for('named field that asks for the password again', repeat_field)
    subprocess.run(['xdotool', 'type', '--delay', '20', PASSWORD], check=True)
    key('Return')
    alert = wait_for('completion box', lambda: next(iter(windows('alert')), None))
    said = labels(alert)
    if 'Done.' not in said:
        print('FAIL: the completion box says %r' % said)
        failures += 1
    key('Return')
    wait_for('completion box to close', lambda: not windows('alert'))
    key('Escape')
    wait_for('window to close', lambda: not windows('dialog'))
    print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
    sys.exit(1 if failures else 0)


main()
