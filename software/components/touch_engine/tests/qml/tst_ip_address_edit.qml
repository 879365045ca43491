import QtQuick 2.12
import QtTest 1.12
import DovuvEzir 1.0

TestCase {
    name: "IpAddressEdit"

    IpAddressEdit {
        id: edit
    }

    SignalSpy {
        id: validity
        target: edit
        signalName: "validityChanged"
    }

    function test_octetsMakeTheAddress() {
        var octets = edit.getOctets()
        compare(octets.length, 4)
        // Octet 0 is the lowest byte: 10.38.0.5.
        octets[3].octet = 10
        octets[2].octet = 38
        octets[1].octet = 0
        octets[0].octet = 5
        verify(edit.valid)
        compare(edit.getIpAddress(), 0x0A260005)
    }

    function test_anOctetOutOfRangeMakesItInvalid() {
        var octets = edit.getOctets()
        validity.clear()
        octets[1].octet = 256
        verify(!octets[1].valid)
        verify(!edit.valid)
        compare(validity.count, 1)
        octets[1].octet = 255
        verify(octets[1].valid)
        verify(edit.valid)
        compare(validity.count, 2)
    }

    function test_anOctetCannotBeCreated() {
        var made = null
        var refused = false
        try {
            made = Qt.createQmlObject("import DovuvEzir 1.0; IpOctet {}", edit)
        } catch (e) {
            refused = true
            verify(String(e.qmlErrors[0].message).indexOf("Error: Cannot create IpOctet") >= 0, e.qmlErrors[0].message)
        }
        verify(refused)
        compare(made, null)
    }
}
