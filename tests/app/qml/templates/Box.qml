import QtQuick

Item {
    width: 40
    height: 20
    Item { objectName: "Inner"; x: 5; y: 5; width: 10; height: 10 }
}
