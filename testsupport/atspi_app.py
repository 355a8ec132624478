"""What both AT-SPI clients of the tests share: the accessibility bus of the
session, and the application a process put on it."""
import dbus
import dbus.bus


def accessibility_bus():
    """The accessibility bus of this D-Bus session, as a screen reader joins it."""
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(address)


def application_of(bus, pid):
    """The registry's reference to the application of process pid, None while it has none."""
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", introspect=False)
    try:
        children = root.GetChildren(dbus_interface="org.a11y.atspi.Accessible")
    except dbus.DBusException:
        return None
    daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    for ref in children:
        try:
            owner = daemon.GetConnectionUnixProcessID(str(ref[0]), dbus_interface="org.freedesktop.DBus")
        except dbus.DBusException:
            continue
        if int(owner) == pid:
            return ref
    return None
