import QtQuick

// "Servicios": nick registration, channel registration, virtual host.
ServiceRowsDialog {
    objectName: "servicesMenu"
    advanced: false
    rowPrefix: "servicesMenuRow_"
}
