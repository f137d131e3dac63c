import QtQuick

// A small scene for the toolkit adapter tests.
Item {
    width: 1080
    height: 1920
    Item {
        objectName: "SceneRoot"
        width: 1080
        height: 1920
        Item {
            objectName: "PageA"
            width: 1080
            height: 1920
            Item {
                objectName: "Panel"
                x: 240; y: 460; width: 600; height: 1000
                Item {
                    anchors.fill: parent
                    Item { objectName: "Deep"; x: 100; y: 100; width: 50; height: 50 }
                }
                Text { objectName: "Label"; text: "hi"; textFormat: Text.PlainText }
                Item {
                    objectName: "Sized"
                    x: 100; y: 100; width: 200; height: 100
                    Item { objectName: "Free"; x: 20; y: 30; width: 40; height: 20 }
                    Item { objectName: "Filled"; anchors.fill: parent }
                }
            }
            Item { objectName: "Holder"; x: 0; y: 0; width: 200; height: 200 }
            Column { objectName: "List"; x: 600; y: 0; width: 200 }
            Flickable {
                objectName: "Scroll"
                x: 0; y: 1500; width: 300; height: 300
                contentWidth: 300
                contentHeight: 900
                Column { objectName: "Content"; width: 300 }
            }
            Item {
                objectName: "Button"
                x: 0; y: 1000; width: 100; height: 100
                property bool interactable: true
                signal clicked()
            }
            Item {
                objectName: "Slider"
                property real from: 0
                property real to: 10
                property real value: 0
            }
            TextInput { objectName: "Field"; width: 200; height: 40 }
            Item {
                objectName: "Group"
                property real groupAlpha: 1
                Item { objectName: "Faded"; opacity: parent.groupAlpha }
            }
            Item {
                objectName: "Picture"
                property string picture: ""
                property color tint: "white"
                property real fill: 1
            }
        }
        // A page made only when the toolkit first needs it.
        Loader {
            property string lazyPage: "PageB"
            active: false
            sourceComponent: Item {
                width: 1080
                height: 1920
                visible: false
                Text { objectName: "Label"; text: "" }
                Item {
                    objectName: "Box"
                    Item {
                        objectName: "Button"
                        width: 100; height: 100
                        property bool interactable: true
                        signal clicked()
                    }
                }
            }
        }
    }
}
