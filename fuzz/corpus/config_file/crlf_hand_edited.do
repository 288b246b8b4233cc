Quorlin Config File
<Net> top.clk
<NetUtop.count[7:0]
<Comment>   leading blanks
<Net> nowhere.clk
<Net> top.nowhere.valid
<NetB> top.cpu.valid
<Bogus> x
<Comment>